#include "HV_Shared_Lib/utils/SafeXml.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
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

constexpr juce::juce_wchar replacementCharacter = 0xfffd;
const char* const replacementBytes = "\xef\xbf\xbd"; // U+FFFD in UTF-8

bool isAllowedCode (juce::uint32 c) noexcept
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

/** The length of the UTF-8 sequence at `text` and its code point; 0 when the bytes are no valid
    sequence (broken, overlong, or past U+10FFFF). Surrogates are decoded, so they can be replaced. */
size_t decodeUtf8 (const unsigned char* text, size_t available, juce::uint32& code) noexcept
{
    const auto lead = text[0];

    if (lead < 0x80)
    {
        code = lead;
        return 1;
    }

    size_t length = 0;
    juce::uint32 minimum = 0;

    if (lead >= 0xc2 && lead <= 0xdf) { length = 2; minimum = 0x80; code = lead & 0x1fu; }
    else if (lead >= 0xe0 && lead <= 0xef) { length = 3; minimum = 0x800; code = lead & 0x0fu; }
    else if (lead >= 0xf0 && lead <= 0xf4) { length = 4; minimum = 0x10000; code = lead & 0x07u; }
    else return 0;

    if (length > available)
        return 0;

    for (size_t k = 1; k < length; ++k)
    {
        if ((text[k] & 0xc0) != 0x80)
            return 0;

        code = (code << 6) | (text[k] & 0x3fu);
    }

    return code >= minimum && code <= 0x10ffff ? length : 0;
}

bool isValidUtf8 (const char* text, size_t size) noexcept
{
    juce::uint32 code = 0;

    for (size_t i = 0; i < size;)
    {
        const auto length = decodeUtf8 (reinterpret_cast<const unsigned char*> (text) + i, size - i, code);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

/** The text as the framework's parser may see it, or why it must not see it at all. */
struct PreparedText
{
    std::string text;
    int replacedCharacters = 0;
    juce::String error;
};

/** Copies the text with every character XML does not allow replaced by U+FFFD: written out, as
    raw bytes (a NUL too, which would end the framework's text), or as a numeric reference. Every
    numeric reference is rewritten in one plain hexadecimal form, because the framework's parser
    reads some malformed ones ("&#1a;") as characters of its own invention; a malformed one, and an
    '&' that starts neither a numeric reference nor one of the five predefined entities, are
    refused. References are read wherever they stand (a comment or a CDATA section included), which
    keeps this free of any guess at how the parser would cut the text. */
PreparedText prepareText (const char* bytes, size_t size)
{
    PreparedText result;
    const auto* text = reinterpret_cast<const unsigned char*> (bytes);
    size_t i = 0;

    // The byte-order mark tells nothing the parser needs.
    if (size >= 3 && text[0] == 0xef && text[1] == 0xbb && text[2] == 0xbf)
        i = 3;

    result.text.reserve (size - i);

    const auto replace = [&result] {
        result.text += replacementBytes;
        ++result.replacedCharacters;
    };

    // Printable ASCII other than '&', tab and line ends pass as they are, a run at a time: the
    // framework writes nothing else, so most texts are copied in a few long runs.
    const auto isPlain = [] (unsigned char c) { return (c >= 0x20 && c < 0x80 && c != '&') || c == '\t' || c == '\n' || c == '\r'; };

    while (i < size)
    {
        if (isPlain (text[i]))
        {
            auto end = i + 1;

            while (end < size && isPlain (text[end]))
                ++end;

            result.text.append (bytes + i, end - i);
            i = end;
            continue;
        }

        if (text[i] == '&' && (i + 1 >= size || text[i + 1] != '#'))
        {
            // Only the five predefined entities: the framework's parser reads any other name, or a
            // bare '&', as text of its own making ("&x;" as "x") where every other reader refuses.
            static const char* const predefined[] { "amp;", "lt;", "gt;", "quot;", "apos;" };
            const auto* found = std::find_if (std::begin (predefined), std::end (predefined), [&] (const char* name)
                                              { return size - i - 1 >= std::strlen (name) && std::memcmp (text + i + 1, name, std::strlen (name)) == 0; });

            if (found == std::end (predefined))
            {
                result.error = "it is not well-formed XML (an '&' that starts no character reference or predefined entity)";
                return result;
            }

            result.text.append (bytes + i, 1 + std::strlen (*found));
            i += 1 + std::strlen (*found);
            continue;
        }

        if (text[i] == '&')
        {
            auto j = i + 2;
            const bool hex = j < size && (text[j] == 'x' || text[j] == 'X');
            j += hex ? 1 : 0;

            const auto digitsStart = j;
            juce::uint64 code = 0;

            for (; j < size; ++j)
            {
                const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[j])
                                      : (text[j] >= '0' && text[j] <= '9' ? text[j] - '0' : -1);

                if (digit < 0)
                    break;

                // Past U+10FFFF the exact value no longer matters: it stays out of range.
                code = juce::jmin ((juce::uint64) 0x110000, code * (hex ? 16u : 10u) + (juce::uint64) digit);
            }

            if (j == digitsStart || j >= size || text[j] != ';')
            {
                result.error = "it is not well-formed XML (a malformed character reference)";
                return result;
            }

            if (isAllowedCode ((juce::uint32) code))
                result.text += "&#x" + juce::String::toHexString ((juce::int64) code).toStdString() + ";";
            else
                replace();

            i = j + 1;
            continue;
        }

        juce::uint32 code = 0;
        const auto length = decodeUtf8 (text + i, size - i, code);

        if (length == 0)
        {
            result.error = "it is not UTF-8 text";
            return result;
        }

        if (isAllowedCode (code))
            result.text.append (bytes + i, length);
        else
            replace();

        i += length;
    }

    return result;
}

const char* const documentTypeUnended = "it is not well-formed XML (its document type declaration does not end)";

/** Why the document's type declaration must not reach the framework's parser, or nothing. That
    parser expands the entities of an internal DTD without any limit (ten levels of ten references
    make billions of characters) and reads the files an external one names; a declaration that
    names only the root element ("<!DOCTYPE patch>") gives it nothing to expand or read. Every
    declaration is examined, not only one at the start, whatever the parser would make of it. */
juce::String findDocumentTypeProblem (std::string_view text)
{
    static const std::string keyword = "<!doctype";

    for (size_t i = 0; i + keyword.size() <= text.size(); ++i)
    {
        if (text[i] != '<' || ! std::equal (keyword.begin(), keyword.end(), text.begin() + (std::ptrdiff_t) i,
                                            [] (char a, char b) { return a == ((b >= 'A' && b <= 'Z') ? (char) (b - 'A' + 'a') : b); }))
            continue;

        const auto begin = i + keyword.size();
        const auto end = text.find ('>', begin);

        if (end == std::string_view::npos)
            return documentTypeUnended;

        auto name = juce::String::fromUTF8 (text.data() + begin, (int) (end - begin)).trim();

        if (name.isEmpty() || ! juce::XmlElement::isValidXmlName (name))
            return "it declares entities or an external document type, which are never read";
    }

    return {};
}

} // namespace

int replaceDisallowedCharacters (juce::String& text)
{
    int replaced = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! isAllowedCode ((juce::uint32) p.getAndAdvance()))
            ++replaced;

    if (replaced == 0)
        return 0;

    juce::String cleaned;
    cleaned.preallocateBytes (text.getNumBytesAsUTF8() + 3 * (size_t) replaced);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        cleaned += isAllowedCode ((juce::uint32) c) ? c : replacementCharacter;
    }

    text = cleaned;
    return replaced;
}

namespace
{
/** A name the instrument may write: an XML name without a namespace colon, in valid UTF-8. */
bool isWritableName (const juce::String& name)
{
    return juce::XmlElement::isValidXmlName (name) && ! name.containsChar (':') && isValidUtf8 (name.toRawUTF8(), name.getNumBytesAsUTF8());
}

void cleanElement (juce::XmlElement& element, WriteCleaning& cleaning)
{
    if (element.isTextElement())
    {
        auto text = element.getText();

        if (const auto replaced = replaceDisallowedCharacters (text); replaced > 0)
        {
            element.setText (text);
            cleaning.replacedCharacters += replaced;
        }

        return;
    }

    for (int i = element.getNumAttributes(); --i >= 0;)
    {
        const auto name = element.getAttributeName (i);

        if (! isWritableName (name))
        {
            element.removeAttribute (name);
            ++cleaning.droppedNames;
            continue;
        }

        auto value = element.getAttributeValue (i);

        if (const auto replaced = replaceDisallowedCharacters (value); replaced > 0)
        {
            element.setAttribute (name, value);
            cleaning.replacedCharacters += replaced;
        }
    }

    std::vector<juce::XmlElement*> unwritable;

    for (auto* child : element.getChildIterator())
    {
        if (! child->isTextElement() && ! isWritableName (child->getTagName()))
            unwritable.push_back (child);
        else
            cleanElement (*child, cleaning);
    }

    for (auto* child : unwritable)
    {
        element.removeChildElement (child, true);
        ++cleaning.droppedNames;
    }
}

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

/** Decodes the framework's escapes; false on an unknown or malformed one. A reference to a
    character XML does not allow becomes U+FFFD and is counted in `replaced`. */
bool unescape (const char* text, size_t size, juce::String& result, int& replaced)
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

            // At most ten characters between '&' and ';', so the number fits 64 bits.
            const auto code = hex ? number.getHexValue64() : number.getLargeIntValue();

            if (code >= 0 && code <= 0x10ffff && isAllowedCode ((juce::uint32) code))
            {
                character = (juce::juce_wchar) code;
            }
            else
            {
                character = replacementCharacter;
                ++replaced;
            }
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
int readAttributes (const TagText& tag, size_t i, size_t last, const juce::StringArray& known, Element& element, int& replaced)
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

        if (! (closed && separated && clean && unescape (tag.text + valueStart, valueEnd - valueStart, value, replaced)))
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

WriteCleaning prepareForWriting (juce::XmlElement& root)
{
    WriteCleaning cleaning;
    cleaning.rootWritable = root.isTextElement() || isWritableName (root.getTagName());

    if (cleaning.rootWritable)
        cleanElement (root, cleaning);

    return cleaning;
}

ParseResult parse (const char* utf8, size_t numBytes)
{
    ParseResult result;

    if (utf8 == nullptr || numBytes == 0)
    {
        result.error = "it is empty";
        return result;
    }

    if (numBytes > (size_t) std::numeric_limits<int>::max())
    {
        result.error = "it is too large";
        return result;
    }

    // First, so that a document that declares entities is named for that, whatever else it holds.
    if (const auto problem = findDocumentTypeProblem ({ utf8, numBytes }); problem.isNotEmpty())
    {
        result.error = problem;
        result.declaresEntities = problem != documentTypeUnended;
        return result;
    }

    auto prepared = prepareText (utf8, numBytes);

    if (prepared.error.isNotEmpty())
    {
        result.error = prepared.error;
        return result;
    }

    if (! isNestingWithin (prepared.text.data(), prepared.text.size(), maxDepth))
    {
        result.error = "its elements nest deeper than " + juce::String (maxDepth) + " levels";
        return result;
    }

    juce::XmlDocument document (juce::String::fromUTF8 (prepared.text.data(), (int) prepared.text.size()));
    result.xml = document.getDocumentElement();

    if (result.xml == nullptr)
    {
        const auto& reason = document.getLastParseError();
        result.error = "it is not well-formed XML" + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String());
        return result;
    }

    result.replacedCharacters = prepared.replacedCharacters;
    return result;
}

ParseResult parse (const juce::String& text)
{
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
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
            result.damagedParts += readAttributes (tag, i, attributesEnd, grammar.attributeNames, root, result.replacedCharacters);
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
        result.damagedParts += readAttributes (tag, i, attributesEnd, grammar.attributeNames, *element, result.replacedCharacters);

        if (! isLeaf)
            stack.push_back ({ element, name });
    }

    if (! rootSeen && root.children.empty())
        result.root.reset();

    return result;
}

} // namespace halvane::SafeXml
