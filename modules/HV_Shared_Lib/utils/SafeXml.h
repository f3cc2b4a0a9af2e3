#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

/** Reading XML text that came from outside (patch files, host states, settings, the archive's
    files): strict parsing that cannot be led past the text, into deep recursion or into expanding
    entities, and a salvage that rebuilds what is still legible of a damaged text, element by
    element; and making a tree fit to be written as XML that every reader accepts. Every XML text the
    instrument reads goes through parse(). Any thread except audio. */
namespace halvane::SafeXml
{
/** Deepest element nesting accepted. The framework's parser recurses once per level, so a text of
    millions of nested tags would overflow the stack; the instrument's own files nest four deep. */
constexpr int maxDepth = 64;

/** What parsing gave: the root element, or why there is none. */
struct ParseResult
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::String error;         // fit to show the user after a file's name ("it is not well-formed XML (...)")
    int replacedCharacters = 0; // characters XML does not allow, written out or as references, read as U+FFFD
    bool declaresEntities = false; // refused for what its document type declares (entities, an external DTD)
};

/** Parses UTF-8 text (a leading byte-order mark is allowed). Text that is not valid UTF-8, declares
    entities or an external document type (anything in its `<!DOCTYPE ...>` beyond the root's name),
    holds a malformed character reference or an '&' that starts no reference to one of the five
    predefined entities, nests deeper than maxDepth or is not well-formed gives no element and the
    reason. So no entity is ever expanded and no other file is ever read. A
    character XML does not allow, written out or as a reference ("&#0;", "&#xD800;", "&#x110000;"),
    is read as U+FFFD and counted, so the element holds only characters any XML writer can write
    back. Any thread except audio. */
ParseResult parse (const char* utf8, size_t numBytes);

/** As above, for text the framework holds. */
ParseResult parse (const juce::String& text);

/** Replaces every character of `text` that XML does not allow with U+FFFD; returns how many. XML
    1.0 allows tab, line feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 to
    U+10FFFF: not other control characters, surrogates, U+FFFE, U+FFFF or codes past U+10FFFF. */
int replaceDisallowedCharacters (juce::String& text);

/** What prepareForWriting changed. */
struct WriteCleaning
{
    int replacedCharacters = 0; // in attribute values and texts, now U+FFFD
    int droppedNames = 0;       // attributes and elements whose names XML cannot hold, left out
    bool rootWritable = true;   // false when the root's own name cannot be written: write nothing
};

/** Makes an element tree fit to be written as XML that any reader accepts. The framework's writer
    writes whatever a tree holds, and writes a control character as "&#1;", a surrogate or a code
    point past U+10FFFF as a reference to it, all of which XML forbids. Here such characters become
    U+FFFD, and an attribute or element whose name is not an XML name (or holds a namespace colon,
    which the instrument's files never use) is left out. Any thread except audio. */
WriteCleaning prepareForWriting (juce::XmlElement& root);

/** True when the text's tags nest no deeper than `depth` (a cheap scan before the recursive parser). */
bool isNestingWithin (const char* text, size_t numBytes, int depth);

/** One element a salvage rebuilt: its name, its intact attributes in order, its children. */
struct Element
{
    juce::String name;
    std::vector<std::pair<juce::String, juce::String>> attributes;
    std::vector<Element> children;

    /** The attribute's value, or an empty string when the element has no intact attribute of that name. */
    juce::String operator[] (const juce::String& attribute) const;
    bool hasAttribute (const juce::String& attribute) const;
};

/** What a salvage rebuilt. */
struct SalvageResult
{
    std::optional<Element> root; // holding what was legible; empty when nothing was
    int damagedParts = 0;        // tags, names, attributes and stray text that were damaged
    int replacedCharacters = 0;  // references to characters XML does not allow, read as U+FFFD
};

/** What a salvage may assume of the format. */
struct Grammar
{
    juce::String rootName;              // the document's root: an illegible or lost root tag becomes this
    juce::StringArray elementNames;     // every element name the format has
    juce::StringArray leafNames;        // the elements that never hold children
    juce::StringArray attributeNames;   // every attribute name the format has
};

/** Rebuilds an element tree from damaged text that the strict parser refuses, for formats whose
    every attribute value is quoted and escaped as the framework writes them (no raw '<' or '>' in
    values, one space between attributes) and whose text content is only white space.

    - Bytes that are not valid UTF-8 and control characters are damage.
    - A tag that runs into the next '<' is left out, so one lost '>' costs one element.
    - A name (of an element or an attribute) that is not the grammar's but differs from exactly one
      of its names in one byte is taken as that name; other unknown or illegible names are damage.
    - An attribute is kept only when its name, '=', both quotes, its escapes and the white space
      after it are intact; the other attributes of the tag are kept.
    - Leaf elements never hold children, whether or not their "/>" survived.
    - An element never contains one of its own name: a start tag closes an open one of the same
      name, so a lost end tag does not push the next sibling inside it.
    - An end tag closes the innermost open element of its name; an illegible start tag opens a
      place whose content is dropped up to the next end tag that closes nothing else.

    Values are never mended: a damaged value is left out, so the caller validates what it uses and
    treats a missing attribute or element as lost. A reference to a character XML does not allow
    ("&#1;") is read as U+FFFD, as parse() reads it. Nesting is capped at maxDepth. */
SalvageResult salvage (const char* bytes, size_t numBytes, const Grammar& grammar);

} // namespace halvane::SafeXml
