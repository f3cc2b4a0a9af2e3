/*
 * Extracts a patch's metadata and the start tags of chosen sections for a listing, without parsing
 * all the parameter data when that can be avoided. read() loads the file once and tries
 * readUsualLayout, which finds tags by searching the bytes and parses only small pieces cut from
 * them. Whenever the layout is not the expected one, that attempt gives nothing and readWhole
 * parses the complete file through PatchFile::read. The helpers work on views into the loaded
 * bytes, while a Listing owns its elements and can outlive them.
 */
#include "HV_Shared_Lib/ptb/PatchListingReader.h"

#include "HV_Shared_Lib/ptb/PatchFile.h"
#include "HV_Shared_Lib/ptb/PatchIdentifiers.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "HV_Shared_Lib/utils/SafeXml.h"

#include <algorithm>
#include <cstring>
#include <string.h> // memmem
#include <optional>
#include <string>
#include <string_view>

namespace halvane::ptb::PatchListingReader
{
namespace
{
    constexpr auto npos = std::string_view::npos;

    bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Returns a position counted from the start of `text`, not from `from`. memmem takes lengths,
    // which matters because the view need not end with a zero byte.
    size_t find (std::string_view text, std::string_view what, size_t from)
    {
        if (from >= text.size())
            return npos;

        const auto* found = ::memmem (text.data() + from, text.size() - from, what.data(), what.size());
        return found != nullptr ? size_t (static_cast<const char*> (found) - text.data()) : npos;
    }

    /** True when a start tag "<name" (followed by white space, '/' or '>') begins at `at`. */
    bool isStartTagAt (std::string_view text, const std::string& name, size_t at)
    {
        // `next` is the character after the name. Testing it keeps a longer name from matching: a
        // search for "patch" passes over "<patches". A text that ends right after the name does
        // not match either.
        const auto next = at + 1 + name.size();
        return next < text.size() && text[at] == '<' && text.compare (at + 1, name.size(), name) == 0
               && (isSpace (text[next]) || text[next] == '/' || text[next] == '>');
    }

    /** The first start tag of that name at or after `from`. */
    size_t findStartTag (std::string_view text, const std::string& name, size_t from)
    {
        const auto opening = "<" + name;

        for (auto at = find (text, opening, from); at != npos; at = find (text, opening, at + 1))
            if (isStartTagAt (text, name, at))
                return at;

        return npos;
    }

    /** One past the '>' that ends the tag starting at `start`, over quoted values (where a '>' may
        stand); npos when the text ends first or a '<' comes first (no tag of a well-formed text). */
    size_t findTagEnd (std::string_view text, size_t start)
    {
        // Holds the quote character that opened the current value, or 0 outside a value, so an
        // apostrophe inside double quotes does not end it. For <a b="x>y"> starting at 0, the
        // first '>' is skipped and the result is 11.
        char quote = 0;

        for (auto i = start + 1; i < text.size(); ++i)
        {
            const auto c = text[i];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '<')
                return npos;
            else if (c == '>')
                return i + 1;
        }

        return npos;
    }

    // A cheap test that the file reaches its end: a text cut short fails it. So does a comment
    // after the root or a space inside the end tag, and such a file then takes the whole parse.
    bool endsWithRootEndTag (std::string_view text)
    {
        auto end = text.size();

        while (end > 0 && isSpace (text[end - 1]))
            --end;

        const std::string_view endTag { "</patch>" };
        return end >= endTag.size() && text.substr (end - endTag.size(), endTag.size()) == endTag;
    }

    std::unique_ptr<juce::XmlElement> parseStrictly (const std::string& text)
    {
        return SafeXml::parse (text.data(), text.size()).xml;
    }

    // Makes an independent element, so the listing does not depend on the parsed document, which
    // is destroyed when readWhole returns.
    std::unique_ptr<juce::XmlElement> copyWithoutChildren (const juce::XmlElement& element)
    {
        auto copy = std::make_unique<juce::XmlElement> (element.getTagName());

        for (int i = 0; i < element.getNumAttributes(); ++i)
            copy->setAttribute (element.getAttributeName (i), element.getAttributeValue (i));

        return copy;
    }

    /** The short way; nothing when the file is not laid out as the instrument writes it. */
    std::optional<Listing> readUsualLayout (std::string_view text, const juce::StringArray& sections)
    {
        // A file in UTF-16 announces itself by its byte-order mark: only the whole parse reads it.
        if (text.size() >= 2 && (juce::uint8) text[0] >= 0xfe && (juce::uint8) text[1] >= 0xfe)
            return {};

        const auto metadataStart = findStartTag (text, ids::metadata.toString().toStdString(), 0);
        const auto startTagEnd = metadataStart != npos ? findTagEnd (text, metadataStart) : npos;

        if (startTagEnd == npos || ! endsWithRootEndTag (text))
            return {};

        auto metadataEnd = startTagEnd;

        // startTagEnd is one past the '>', so this is the character before it. In <metadata/> the
        // end is 11 and position 9 holds the '/', which means there is no separate end tag to look
        // for.
        if (text[startTagEnd - 2] != '/')
        {
            const auto endTag = find (text, "</" + ids::metadata.toString().toStdString(), startTagEnd);
            metadataEnd = endTag != npos ? findTagEnd (text, endTag) : npos;

            if (metadataEnd == npos)
                return {};
        }

        // Everything before the metadata (declaration, root start tag) is parsed with it, so the
        // root's name and anything a document type would declare are judged as in the whole parse.
        auto head = parseStrictly (std::string (text.substr (0, metadataEnd)) + "</" + ids::patch.toString().toStdString() + ">");

        // The root must be `patch` with `metadata` as its only child up to this point. This
        // rejects a match that the byte search found at another depth or after other children.
        if (head == nullptr || ! head->hasTagName (ids::patch.toString()) || head->getNumChildElements() != 1
            || ! head->getFirstChildElement()->hasTagName (ids::metadata.toString()))
            return {};

        auto parametersStart = metadataEnd;

        while (parametersStart < text.size() && isSpace (text[parametersStart]))
            ++parametersStart;

        // Only white space may stand between the metadata and the parameter data; a comment or
        // another element there leads to the whole parse.
        if (! isStartTagAt (text, ids::parameterData.toString().toStdString(), parametersStart))
            return {};

        Listing listing;
        auto* metadata = head->getFirstChildElement();
        // Passing false detaches the element without deleting it. The listing then takes
        // ownership, and the rest of `head` is freed on return.
        head->removeChildElement (metadata, false);
        listing.metadata.reset (metadata);
        listing.hasParameters = true;

        std::vector<std::pair<size_t, std::unique_ptr<juce::XmlElement>>> found;

        for (const auto& name : sections)
        {
            int ofThisName = 0;

            // The limit holds for each name here and for the total further down. That is enough,
            // because the first maximumSections matches overall cannot include more than that many
            // of one name.
            for (auto at = findStartTag (text, name.toStdString(), parametersStart); at != npos && ofThisName++ < maximumSections;
                 at = findStartTag (text, name.toStdString(), at + 1))
            {
                const auto end = findTagEnd (text, at);

                if (end == npos)
                    return {};

                // The start tag alone, closed, so its attributes parse without the content.
                auto tag = std::string (text.substr (at, end - at));
                if (tag[tag.size() - 2] != '/')
                {
                    // The closing '>' is exchanged for "/>", so <osc a="1"> becomes <osc a="1"/>
                    // and parses as a complete document.
                    tag.pop_back();
                    tag += "/>";
                }

                auto element = parseStrictly (tag);

                if (element == nullptr)
                    return {};

                found.emplace_back (at, std::move (element));
            }
        }

        // The matches were gathered name by name; sorting by position restores the order of the
        // file before the surplus is cut off.
        std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        found.resize (std::min (found.size(), (size_t) maximumSections));

        for (auto& [position, element] : found)
            listing.sections.push_back (std::move (element));

        return listing;
    }
} // namespace

Listing readWhole (const juce::File& file, const juce::StringArray& sections)
{
    Listing listing;
    listing.readWhole = true;
    auto read = PatchFile::read (file);

    if (! read.wasRead())
    {
        listing.error = read.error;
        return listing;
    }

    // Only direct children of the parameter data are considered. Matches beyond the limit are
    // passed over, so the earliest ones stay.
    if (auto* parameters = read.xml->getChildByName (ids::parameterData))
    {
        listing.hasParameters = true;

        for (const auto* child : parameters->getChildIterator())
            if (sections.contains (child->getTagName()) && listing.sections.size() < (size_t) maximumSections)
                listing.sections.push_back (copyWithoutChildren (*child));
    }

    if (auto* metadata = read.xml->getChildByName (ids::metadata))
    {
        // Detached without being deleted, as `read.xml` would otherwise free it on return. When
        // there is no metadata the error is set, yet the sections gathered above stay in the
        // listing.
        read.xml->removeChildElement (metadata, false);
        listing.metadata.reset (metadata);
    }
    else
        listing.error = "the patch has no metadata";

    return listing;
}

Listing read (const juce::File& file, const juce::StringArray& sections)
{
    const auto content = readRegularFile (file, (size_t) PatchFile::maximumFileSize);

    // A file that cannot be read ends here with its reason, since readWhole would load it under
    // the same size limit.
    if (! content.wasRead())
    {
        Listing listing;
        listing.error = content.error;
        return listing;
    }

    if (auto listing = readUsualLayout ({ static_cast<const char*> (content.data.getData()), content.data.getSize() }, sections))
        return std::move (*listing);

    // The short way gives no reason when it declines, so the file is read again here and any error
    // message about its content comes from this call.
    return readWhole (file, sections);
}

} // namespace halvane::ptb::PatchListingReader
