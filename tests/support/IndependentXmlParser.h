#pragma once

#include <juce_core/juce_core.h>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <string>

/** The verdict of an XML reader other than the instrument's own: libxml2, as Debian ships it. Tests
    link it to show that every file the instrument writes is one other XML readers accept; the
    instrument itself never uses it. */
namespace osmira::testing::IndependentXmlParser
{
/** Empty when libxml2 reads the text as a well-formed, namespace-well-formed document; otherwise
    libxml2's own messages ("xmlParseCharRef: invalid xmlChar value 1"). No DTD, entity or network
    resource is ever loaded. */
inline juce::String check (const void* data, size_t size)
{
    struct Messages
    {
        std::string text;

        static void collect (void* context, xmlErrorPtr error)
        {
            if (error != nullptr && error->level >= XML_ERR_WARNING && error->message != nullptr)
                static_cast<Messages*> (context)->text += error->message;
        }
    } messages;

    auto* context = xmlNewParserCtxt();

    if (context == nullptr)
        return "libxml2 could not make a parser";

    xmlSetStructuredErrorFunc (&messages, &Messages::collect);
    auto* document = xmlCtxtReadMemory (context, static_cast<const char*> (data), (int) size, nullptr, nullptr, XML_PARSE_NONET);
    const bool accepted = document != nullptr && context->wellFormed != 0 && context->nsWellFormed != 0;
    xmlSetStructuredErrorFunc (nullptr, nullptr);

    if (document != nullptr)
        xmlFreeDoc (document);

    xmlFreeParserCtxt (context);

    if (accepted && messages.text.empty())
        return {};

    return messages.text.empty() ? juce::String ("refused without a message") : juce::String (messages.text).trim();
}

inline juce::String check (const juce::MemoryBlock& block) { return check (block.getData(), block.getSize()); }

/** As check(), for a file's whole content; a file that cannot be read is named as such. */
inline juce::String checkFile (const juce::File& file)
{
    juce::MemoryBlock content;

    if (! file.loadFileAsData (content))
        return "cannot read " + file.getFullPathName();

    return check (content);
}
} // namespace osmira::testing::IndependentXmlParser
