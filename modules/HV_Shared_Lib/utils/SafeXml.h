#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

/** Reading XML text that came from outside (patch files, host states): strict parsing that cannot
    be led past the text or into deep recursion, and a salvage that rebuilds what is still legible
    of a damaged text, element by element. Any thread except audio. */
namespace halvane::SafeXml
{
/** Deepest element nesting accepted. The framework's parser recurses once per level, so a text of
    millions of nested tags would overflow the stack; the instrument's own files nest four deep. */
constexpr int maxDepth = 64;

/** What parsing gave: the root element, or why there is none. */
struct ParseResult
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::String error; // fit to show the user after a file's name ("it is not well-formed XML (...)")
};

/** Parses UTF-8 text (a leading byte-order mark is allowed). Text that is not valid UTF-8, nests
    deeper than maxDepth or is not well-formed gives no element and the reason. External entities
    are never loaded. */
ParseResult parse (const char* utf8, size_t numBytes);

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
    treats a missing attribute or element as lost. Nesting is capped at maxDepth. */
SalvageResult salvage (const char* bytes, size_t numBytes, const Grammar& grammar);

} // namespace halvane::SafeXml
