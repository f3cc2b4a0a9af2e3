#include "HV_Shared_Lib/utils/SafeXml.h"

#include <vector>

namespace halvane::SafeXml
{
namespace
{
bool isNameStart (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/** One flag per byte: false where the byte is not part of valid UTF-8, or is a control character
    other than white space (the framework escapes those, so a raw one is damage). */
std::vector<bool> findLegibleBytes (const char* text, size_t size)
{
    std::vector<bool> legible (size, false);
    size_t i = 0;

    while (i < size)
    {
        const auto b = (juce::uint8) text[i];

        if (b < 0x80)
        {
            legible[i] = b >= 0x20 ? b != 0x7f : isSpace ((char) b);
            ++i;
            continue;
        }

        // Lead byte and the length of its sequence; overlong forms and surrogates are refused.
        size_t length = 0;
        juce::uint8 low = 0x80, high = 0xbf;

        if (b >= 0xc2 && b <= 0xdf) length = 2;
        else if (b == 0xe0) { length = 3; low = 0xa0; }
        else if (b == 0xed) { length = 3; high = 0x9f; }
        else if (b >= 0xe1 && b <= 0xef) length = 3;
        else if (b == 0xf0) { length = 4; low = 0x90; }
        else if (b == 0xf4) { length = 4; high = 0x8f; }
        else if (b >= 0xf1 && b <= 0xf3) length = 4;

        bool valid = length > 0 && i + length <= size;

        for (size_t k = 1; valid && k < length; ++k)
        {
            const auto c = (juce::uint8) text[i + k];
            valid = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xbf);
        }

        if (! valid)
        {
            ++i; // this byte alone is damaged; the next one may start a valid sequence
            continue;
        }

        for (size_t k = 0; k < length; ++k)
            legible[i + k] = true;

        i += length;
    }

    return legible;
}

/** Decodes the framework's escapes; false on an unknown or malformed one. */
bool unescape (const char* text, size_t size, juce::String& result)
{
    juce::MemoryOutputStream out;

    for (size_t i = 0; i < size; ++i)
    {
        if (text[i] != '&')
        {
            out.writeByte (text[i]);
            continue;
        }

        const auto* end = static_cast<const char*> (std::memchr (text + i, ';', size - i));

        if (end == nullptr || end - (text + i) > 10)
            return false;

        const juce::String entity (juce::CharPointer_UTF8 (text + i + 1), juce::CharPointer_UTF8 (end));
        juce::juce_wchar character = 0;

        if (entity == "amp") character = '&';
        else if (entity == "lt") character = '<';
        else if (entity == "gt") character = '>';
        else if (entity == "quot") character = '"';
        else if (entity == "apos") character = '\'';
        else if (entity.startsWithChar ('#'))
        {
            const auto digits = entity.substring (1);
            const bool hex = digits.startsWithIgnoreCase ("x");
            const auto number = hex ? digits.substring (1) : digits;

            if (number.isEmpty() || ! number.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789"))
                return false;

            const auto code = hex ? number.getHexValue64() : number.getLargeIntValue();

            if (code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;

            character = (juce::juce_wchar) code;
        }
        else
        {
            return false;
        }

        out << juce::String::charToString (character);
        i = (size_t) (end - text);
    }

    result = out.toUTF8();
    return true;
}

/** One tag's text between '<' and '>', with the flags of its bytes. */
struct TagText
{
    const char* text;
    const std::vector<bool>& legible;
    size_t begin, end; // positions in the whole text

    bool isLegible (size_t i) const { return legible[i]; }
};

/** Reads a name at position i, up to white space, '/', '=' or `last`. A legible name is taken as it
    stands when `known` holds it or `acceptUnknown` is set; a name that differs from exactly one of
    `known` in one byte is mended to it (and counted in `mended`). Empty when neither. */
juce::String readName (const TagText& tag, size_t& i, size_t last, const juce::StringArray& known, bool acceptUnknown, int& mended)
{
    const auto start = i;

    while (i < last && ! (tag.isLegible (i) && (isSpace (tag.text[i]) || tag.text[i] == '/' || tag.text[i] == '=')))
        ++i;

    const auto length = i - start;
    bool legibleName = length > 0 && tag.isLegible (start) && isNameStart (tag.text[start]);

    for (auto k = start; legibleName && k < i; ++k)
        legibleName = tag.isLegible (k) && isNameChar (tag.text[k]);

    if (legibleName)
    {
        const juce::String name (tag.text + start, length);

        if (acceptUnknown || known.contains (name))
            return name;
    }

    juce::String match;

    for (const auto& candidate : known)
    {
        if ((size_t) candidate.getNumBytesAsUTF8() != length)
            continue;

        const auto* expected = candidate.toRawUTF8();
        int differences = 0;

        for (size_t k = 0; k < length && differences < 2; ++k)
            differences += (! tag.isLegible (start + k) || tag.text[start + k] != expected[k]) ? 1 : 0;

        if (differences == 1)
        {
            if (match.isNotEmpty())
                return {}; // two names fit equally: nothing is guessed

            match = candidate;
        }
    }

    if (match.isNotEmpty())
        ++mended;

    return match;
}

/** Reads the attributes after the tag's name into `element`, skipping damaged ones; returns how
    many parts were damaged. `last` is one past the last attribute byte (before a closing '/'). */
int readAttributes (const TagText& tag, size_t i, size_t last, const juce::StringArray& known, Element& element)
{
    int damaged = 0;

    const auto skipToNextSpace = [&] {
        ++damaged;
        while (i < last && ! (tag.isLegible (i) && isSpace (tag.text[i])))
            ++i;
    };

    for (;;)
    {
        while (i < last && tag.isLegible (i) && isSpace (tag.text[i]))
            ++i;

        if (i >= last)
            return damaged;

        const auto name = readName (tag, i, last, known, true, damaged);

        if (name.isEmpty() || i >= last || tag.text[i] != '=' || i + 1 >= last || (tag.text[i + 1] != '"' && tag.text[i + 1] != '\''))
        {
            skipToNextSpace();
            continue;
        }

        const auto quote = tag.text[i + 1];
        const auto valueStart = i + 2;
        auto valueEnd = valueStart;
        bool clean = true;

        for (; valueEnd < last && tag.text[valueEnd] != quote; ++valueEnd)
            clean = clean && tag.isLegible (valueEnd);

        // The closing quote must be followed by white space or the end of the tag: anything else
        // means a quote was lost and this value ran into the next attribute.
        const bool closed = valueEnd < last;
        const bool separated = closed && (valueEnd + 1 >= last || (tag.isLegible (valueEnd + 1) && isSpace (tag.text[valueEnd + 1])));
        juce::String value;

        if (! (closed && separated && clean && unescape (tag.text + valueStart, valueEnd - valueStart, value)))
        {
            i = closed ? valueEnd + 1 : last;
            skipToNextSpace();
            continue;
        }

        element.attributes.emplace_back (name, value);
        i = valueEnd + 1;
    }
}

struct Frame
{
    Element* element; // null for a place whose content is dropped; stays valid while it is open,
                      // since only the innermost open element gains children
    juce::String name;
};
} // namespace

juce::String Element::operator[] (const juce::String& attribute) const
{
    for (const auto& [name, value] : attributes)
        if (name == attribute)
            return value;

    return {};
}

bool Element::hasAttribute (const juce::String& attribute) const
{
    for (const auto& entry : attributes)
        if (entry.first == attribute)
            return true;

    return false;
}

bool isNestingWithin (const char* text, size_t numBytes, int depth)
{
    int current = 0;

    for (size_t i = 0; i + 1 < numBytes; ++i)
    {
        if (text[i] == '<' && text[i + 1] != '/' && text[i + 1] != '?' && text[i + 1] != '!')
        {
            if (++current > depth)
                return false;
        }
        else if ((text[i] == '<' && text[i + 1] == '/') || (text[i] == '/' && text[i + 1] == '>'))
        {
            current = juce::jmax (0, current - 1);
        }
    }

    return true;
}

ParseResult parse (const char* utf8, size_t numBytes)
{
    ParseResult result;

    if (utf8 == nullptr || numBytes == 0)
    {
        result.error = "it is empty";
        return result;
    }

    if (numBytes > (size_t) std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
    {
        result.error = "it is not UTF-8 text";
        return result;
    }

    if (! isNestingWithin (utf8, numBytes, maxDepth))
    {
        result.error = "its elements nest deeper than " + juce::String (maxDepth) + " levels";
        return result;
    }

    juce::XmlDocument document (juce::String::createStringFromData (utf8, (int) numBytes));
    result.xml = document.getDocumentElement();

    if (result.xml == nullptr)
    {
        const auto& reason = document.getLastParseError();
        result.error = "it is not well-formed XML" + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String());
    }

    return result;
}

SalvageResult salvage (const char* text, size_t size, const Grammar& grammar)
{
    SalvageResult result;

    if (text == nullptr || size == 0)
        return result;

    const auto legible = findLegibleBytes (text, size);
    std::vector<Frame> stack;
    size_t position = 0;

    const auto popTo = [&stack] (const juce::String& name) {
        for (auto k = stack.size(); k-- > 0;)
        {
            if (stack[k].name == name)
            {
                stack.resize (k);
                return true;
            }
        }
        return false;
    };

    // The root exists from the start, so an illegible or lost root tag loses nothing inside it.
    result.root = Element { grammar.rootName, {}, {} };
    auto& root = *result.root;
    bool rootSeen = false;

    while (position < size)
    {
        const auto* open = static_cast<const char*> (std::memchr (text + position, '<', size - position));
        const auto tagStart = open != nullptr ? (size_t) (open - text) : size;

        // Between tags there is only white space; anything else is what is left of a broken tag.
        for (auto i = position; i < tagStart; ++i)
        {
            if (! legible[i] || ! isSpace (text[i]))
            {
                ++result.damagedParts;
                break;
            }
        }

        if (open == nullptr)
            break;

        auto tagEnd = tagStart + 1;
        while (tagEnd < size && text[tagEnd] != '>' && text[tagEnd] != '<')
            ++tagEnd;

        if (tagEnd >= size || text[tagEnd] == '<')
        {
            ++result.damagedParts; // this tag lost its '>'; the next '<' starts over
            position = tagEnd;
            continue;
        }

        position = tagEnd + 1;
        const TagText tag { text, legible, tagStart + 1, tagEnd };

        if (tag.begin < tag.end && (text[tag.begin] == '?' || text[tag.begin] == '!'))
            continue; // declaration, comment or document type: nothing of the content

        if (tag.begin < tag.end && text[tag.begin] == '/')
        {
            auto i = tag.begin + 1;
            const auto name = readName (tag, i, tag.end, grammar.elementNames, false, result.damagedParts);

            if (name.isNotEmpty() && (popTo (name) || name == grammar.rootName))
                continue;

            ++result.damagedParts;

            // An end tag that closes nothing most likely closes the illegible start tag open last.
            if (! stack.empty() && stack.back().element == nullptr)
                stack.pop_back();

            continue;
        }

        const bool closesItself = tag.end > tag.begin && text[tag.end - 1] == '/' && legible[tag.end - 1];
        const auto attributesEnd = closesItself ? tag.end - 1 : tag.end;
        auto i = tag.begin;
        const auto name = readName (tag, i, attributesEnd, grammar.elementNames, false, result.damagedParts);

        if (name.isEmpty())
        {
            ++result.damagedParts;

            // Only what began like a start tag opens a place whose content is dropped; "<>" or
            // "<=..." are stray bytes.
            const bool looksLikeStartTag = tag.begin < attributesEnd && (! legible[tag.begin] || isNameStart (text[tag.begin]));

            if (! closesItself && looksLikeStartTag)
                stack.push_back ({ nullptr, {} });

            continue;
        }

        if (name == grammar.rootName)
        {
            // The root's start tag (again, when a damaged end tag closed it early): go on inside it.
            result.damagedParts += rootSeen ? 1 : 0;
            rootSeen = true;
            root.attributes.clear();
            result.damagedParts += readAttributes (tag, i, attributesEnd, grammar.attributeNames, root);
            stack.clear();
            continue;
        }

        const bool isLeaf = closesItself || grammar.leafNames.contains (name);

        if (! isLeaf)
            popTo (name);

        const bool droppedHere = ! stack.empty() && stack.back().element == nullptr;
        const bool tooDeep = (int) stack.size() + 1 >= maxDepth;

        if (droppedHere || tooDeep)
        {
            result.damagedParts += tooDeep ? 1 : 0;

            if (! isLeaf)
                stack.push_back ({ nullptr, name });

            continue;
        }

        auto* parent = stack.empty() ? &root : stack.back().element;
        auto* element = &parent->children.emplace_back (Element { name, {}, {} });
        result.damagedParts += readAttributes (tag, i, attributesEnd, grammar.attributeNames, *element);

        if (! isLeaf)
            stack.push_back ({ element, name });
    }

    if (! rootSeen && root.children.empty())
        result.root.reset();

    return result;
}

} // namespace halvane::SafeXml
