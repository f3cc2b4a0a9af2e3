/*
 * Exercises strict XML parsing, the recovery of damaged XML, and the preparation of a tree for
 * writing. Strict parsing yields either a tree or a null one with an error text, while a salvage
 * reads the bytes against a small grammar and keeps what it still recognises. The salvage table
 * damages one shared text, reduces the recovered tree to a line and compares that line with the
 * expected one. The writing test goes full circle: prepare a tree, write it, let a second parser
 * judge it, and parse it back.
 */
#include "HV_Shared_Lib/utils/SafeXml.h"

#include "HostileFiles.h"
#include "IndependentXmlParser.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
namespace SafeXml = halvane::SafeXml;

// The vocabulary for a salvage: the root's name, the element names it may meet and the attribute
// names it may keep. It has to match the words used in the intact text below.
const SafeXml::Grammar grammar { "root", { "root", "list", "item" }, { "item" }, { "id", "value" } };

// Two lists of different length with distinct ids and values, so that a lost, moved or doubled
// item shows up in the summary. The replaced() calls below depend on its exact spelling, including
// the order of the attributes.
const std::string intact = "<root><list id=\"a\"><item id=\"x\" value=\"1\"/><item id=\"y\" value=\"2\"/></list>"
                           "<list id=\"b\"><item id=\"z\" value=\"3\"/></list></root>";

/** "list a: x=1 y=2 | list b: z=3": what a salvage kept, in a form a table can compare. */
juce::String summarise (const std::optional<SafeXml::Element>& root)
{
    // No root means that nothing was recognised, which differs from a root without lists.
    if (! root)
        return "nothing";

    const auto attribute = [] (const SafeXml::Element& element, const char* name) {
        // A lost attribute must not look like one with an empty value, so absence is written as a
        // question mark.
        return element.hasAttribute (name) ? element[name] : juce::String ("?");
    };

    juce::StringArray lists;

    for (const auto& list : root->children)
    {
        juce::String text = list.name + " " + attribute (list, "id") + ":";

        for (const auto& item : list.children)
            text << " " << attribute (item, "id") << "=" << attribute (item, "value");

        lists.add (text);
    }

    return lists.joinIntoString (" | ");
}

juce::String salvaged (const std::string& text)
{
    return summarise (SafeXml::salvage (text.data(), text.size(), grammar).root);
}

// Changes only the first match and works on its own copy, so the shared text stays as it is for
// the next case. The text to find must be present: otherwise find() gives npos and replace()
// throws std::out_of_range.
std::string replaced (std::string text, const std::string& what, const std::string& with)
{
    text.replace (text.find (what), what.size(), with);
    return text;
}

TEST (SafeXml, StrictParsingRefusesWhatTheFrameworkCannotBeTrustedWith)
{
    // The control: without it, a parser that refused everything would pass the table below.
    EXPECT_NE (SafeXml::parse (intact.data(), intact.size()).xml, nullptr);

    const struct
    {
        std::string text;
        // Part of the expected message, so that a text refused for some other reason fails the
        // test. The hundred unclosed elements, for instance, also lack their end tags, yet the
        // depth has to be what is reported.
        const char* reason;
    } cases[] { { "", "empty" },
                { "<a b=\"\xff\"/>", "not UTF-8" },
                { juce::String::repeatedString ("<a>", 100).toStdString(), "nest deeper" },
                { "<a><b></a>", "not well-formed XML" },
                // References the framework would read as characters of its own making, and bytes it
                // would decode to characters that are not there ("\xc0\xbc" to '<').
                { "<a v=\"&#1a;\"/>", "malformed character reference" },
                { "<a v=\"&#;\"/>", "malformed character reference" },
                { "<a v=\"&#x;\"/>", "malformed character reference" },
                { "<a v=\"&#65\"/>", "malformed character reference" },
                { "<a v=\"&x;\"/>", "starts no character reference" },
                { "<a v=\"&AMP;\"/>", "starts no character reference" },
                { "<a v=\"this & that; more\"/>", "starts no character reference" },
                { "<a v=\"\xc0\xbc\"/>", "not UTF-8" },
                { "<a v=\"\xf5\x80\x80\x80\"/>", "not UTF-8" },
                { "<a v=\"\x80\"/>", "not UTF-8" } };

    for (const auto& c : cases)
    {
        const auto result = SafeXml::parse (c.text.data(), c.text.size());
        EXPECT_EQ (result.xml, nullptr) << c.reason;
        EXPECT_TRUE (result.error.contains (c.reason)) << result.error;
    }
}

juce::String utf8Text (const char* text) { return juce::String::fromUTF8 (text); }

// U+FFFD, which takes the place of each character that XML forbids.
const juce::String replacementCharacterText = juce::String::charToString ((juce::juce_wchar) 0xfffd);

TEST (SafeXml, ADocumentTypeThatDeclaresAnythingIsRefusedBeforeAnyEntityIsExpanded)
{
    // The cases vary where the declaration stands, how it is spelled and whether the entity is
    // used, because the refusal must hang on the declaration and not on a reference to it. The two
    // external DTDs declare nothing in the text itself but count as well, since what they name
    // could declare entities.
    const struct
    {
        const char* what;
        juce::String text;
    } refused[] {
        { "ten levels of nested entities", osmira::testing::hostile::withNestedEntities ("<a b=\"" + osmira::testing::hostile::nestedEntityReferences + "\"/>") },
        { "one internal entity", "<!DOCTYPE a [<!ENTITY x \"text\">]><a b=\"&x;\"/>" },
        { "an entity declared but not used", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"text\">]><a/>" },
        { "a parameter entity", "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><a b=\"&x;\"/>" },
        { "an external DTD", "<!DOCTYPE a SYSTEM \"/etc/passwd\"><a b=\"&x;\"/>" },
        { "a public DTD", "<!DOCTYPE a PUBLIC \"-//A//DTD A//EN\" \"http://example.com/a.dtd\"><a/>" },
        { "written in lower case", "<!doctype a [<!entity x \"y\">]><a b=\"&x;\"/>" },
        { "after a comment", "<!-- first --><!DOCTYPE a [<!ENTITY x \"y\">]><a b=\"&x;\"/>" },
    };

    for (const auto& c : refused)
    {
        const auto result = SafeXml::parse (c.text);
        EXPECT_EQ (result.xml, nullptr) << c.what;
        EXPECT_TRUE (result.declaresEntities) << c.what;
        EXPECT_TRUE (result.error.contains ("declares entities")) << c.what << ": " << result.error;
    }

    // A declaration that names only the root gives the framework nothing to expand.
    const auto bare = SafeXml::parse (juce::String ("<!DOCTYPE a><a b=\"&amp;&lt;&gt;&quot;&apos;\"/>"));
    ASSERT_NE (bare.xml, nullptr);
    EXPECT_EQ (bare.xml->getStringAttribute ("b"), "&<>\"'");
}

TEST (SafeXml, CharactersXmlDoesNotAllowAreReadAsReplacementCharactersAndCounted)
{
    // Each forbidden character becomes one replacement, however many digits or bytes spell it: the
    // three bytes ED A0 80 count once, two references in a row count twice. The reference with
    // very many digits would overflow a 64-bit integer and must not wrap round to a permitted
    // character. In the row of allowed references the literal is split before the B, which would
    // otherwise be read as part of the hex escape.
    const struct
    {
        const char* what;
        std::string value; // as it stands between the quotes
        juce::String read;
        int replaced;
    } cases[] {
        { "a reference past 32 bits' worth", "A&#xFFFFFFFF;B", "A" + replacementCharacterText + "B", 1 },
        { "a reference to a surrogate", "&#xD800;", replacementCharacterText, 1 },
        { "a reference past U+10FFFF", "&#x110000;&#1114112;", replacementCharacterText + replacementCharacterText, 2 },
        { "a reference to NUL inside a number", "0.5&#0;9", "0.5" + replacementCharacterText + "9", 1 },
        { "a reference to a control character", "&#1;&#x1F;", replacementCharacterText + replacementCharacterText, 2 },
        { "references to U+FFFE and U+FFFF", "&#xFFFE;&#65535;", replacementCharacterText + replacementCharacterText, 2 },
        { "a reference with very many digits", "&#99999999999999999999999999;", replacementCharacterText, 1 },
        { "a control byte", "a\x01z", "a" + replacementCharacterText + "z", 1 },
        { "a surrogate written in UTF-8", "\xed\xa0\x80", replacementCharacterText, 1 },
        { "U+FFFF written in UTF-8", "\xef\xbf\xbf", replacementCharacterText, 1 },
        { "allowed references", "&#9;&#x41;&#233;&#x1F600;&#X42;", utf8Text ("\tA\xc3\xa9\xf0\x9f\x98\x80" "B"), 0 },
        { "allowed characters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", utf8Text ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), 0 },
    };

    for (const auto& c : cases)
    {
        const auto text = "<a v=\"" + c.value + "\"/>";
        const auto result = SafeXml::parse (text.data(), text.size());
        ASSERT_NE (result.xml, nullptr) << c.what << ": " << result.error;
        EXPECT_EQ (result.xml->getStringAttribute ("v"), c.read) << c.what;
        EXPECT_EQ (result.replacedCharacters, c.replaced) << c.what;
    }

    // A salvage reads such references the same way.
    const std::string damaged = "<root><list id=\"a&#1;\"><item id=\"x\" value=\"&#xD800;\"/></list #></root>";
    const auto salvaged = SafeXml::salvage (damaged.data(), damaged.size(), grammar);
    ASSERT_TRUE (salvaged.root.has_value());
    EXPECT_EQ (salvaged.root->children.at (0)["id"], "a" + replacementCharacterText);
    EXPECT_EQ (salvaged.root->children.at (0).children.at (0)["value"], replacementCharacterText);
    // The count spans the whole tree: one replacement in the list's id and one in the item's
    // value.
    EXPECT_EQ (salvaged.replacedCharacters, 2);
}

TEST (SafeXml, ATreeMadeWritableIsAcceptedByAnotherParserAndReadsBackWithReplacementCharacters)
{
    juce::XmlElement root ("patch");
    auto* metadata = root.createNewChildElement ("metadata");
    // Control characters, both ends of the surrogate range, two noncharacters, and values beyond
    // U+10FFFF, the last with all 32 bits set.
    const juce::juce_wchar disallowed[] { 0x1, 0x8, 0x1f, 0xd800, 0xdfff, 0xfffe, 0xffff, 0x110000, 0x3fffff, (juce::juce_wchar) 0xffffffff };

    juce::String name ("n");
    // The dashes keep neighbouring replacements apart, so none can be merged or skipped unnoticed.
    for (const auto c : disallowed)
        name << juce::String::charToString (c) << "-";

    metadata->setAttribute ("name", name);
    metadata->setAttribute ("notes", utf8Text ("fine \xc3\xa9 \t text"));
    metadata->setAttribute ("colon:name", "namespaces are never used");
    // Element text needs the same treatment as attributes; its one bad character is the extra 1 in
    // the count below.
    root.createNewChildElement ("parameter_data")->addTextElement (juce::String::charToString (0x2) + "text");

    // Names a binary tree may hold but XML cannot.
    auto* odd = root.createNewChildElement ("odd");
    odd->setAttribute ("1starts-with-a-digit", "x");
    odd->setAttribute ("has space", "x");
    odd->setAttribute ("kept", "x");
    root.createNewChildElement ("bad name");

    // What the framework's writer makes of it unprepared is refused elsewhere.
    EXPECT_NE (osmira::testing::IndependentXmlParser::check (root.toString().toRawUTF8(), root.toString().getNumBytesAsUTF8()), "");

    // Changes the tree in place, so it has to run before toString(): the writer does not remove
    // what XML forbids.
    const auto cleaning = SafeXml::prepareForWriting (root);
    EXPECT_TRUE (cleaning.rootWritable);
    EXPECT_EQ (cleaning.replacedCharacters, (int) std::size (disallowed) + 1);
    EXPECT_EQ (cleaning.droppedNames, 4); // the colon name, two odd properties and the badly named child

    const auto written = root.toString();
    EXPECT_EQ (osmira::testing::IndependentXmlParser::check (written.toRawUTF8(), written.getNumBytesAsUTF8()), "");

    const auto reread = SafeXml::parse (written);
    ASSERT_NE (reread.xml, nullptr);
    // Nothing is left to replace, since U+FFFD is itself an allowed character.
    EXPECT_EQ (reread.replacedCharacters, 0);

    juce::String expected ("n");
    for (size_t i = 0; i < std::size (disallowed); ++i)
        expected << replacementCharacterText << "-";

    EXPECT_EQ (reread.xml->getChildByName ("metadata")->getStringAttribute ("name"), expected);
    EXPECT_EQ (reread.xml->getChildByName ("metadata")->getStringAttribute ("notes"), utf8Text ("fine \xc3\xa9 \t text"));
    EXPECT_EQ (reread.xml->getChildByName ("odd")->getNumAttributes(), 1);

    juce::XmlElement unnamed ("bad name");
    // A child with an impossible name can be dropped, but dropping the root would lose the whole
    // document, so the caller has to be told instead.
    EXPECT_FALSE (SafeXml::prepareForWriting (unnamed).rootWritable);
}

TEST (SafeXml, ASalvageKeepsEveryIntactElementAndLeavesOutOnlyTheDamagedOnes)
{
    // How far a loss reaches depends on what was hit. A broken value costs that attribute, a
    // broken tag delimiter costs the item, and an unreadable container name costs the container
    // with its items, so z does not turn up under list a. One wrong letter in an element name is
    // put right (itex is still read as item), whereas a wrong attribute name is dropped: ix leaves
    // y's value 2 without an id. A missing root is supplied as long as lists remain.
    const struct
    {
        const char* damage;
        std::string text;
        const char* expected;
    } cases[] {
        { "intact", intact, "list a: x=1 y=2 | list b: z=3" },
        { "a value's quote lost", replaced (intact, "value=\"1\"", "value=\"1#"), "list a: x=? y=2 | list b: z=3" },
        { "an element's '<' lost", replaced (intact, "<item id=\"y\"", "#item id=\"y\""), "list a: x=1 | list b: z=3" },
        { "an element's '>' lost", replaced (intact, "\"1\"/>", "\"1\"/#"), "list a: y=2 | list b: z=3" },
        { "an element's name flipped", replaced (intact, "<item id=\"y\"", "<itex id=\"y\""), "list a: x=1 y=2 | list b: z=3" },
        { "an attribute's name flipped", replaced (intact, "id=\"y\"", "ix=\"y\""), "list a: x=1 ?=2 | list b: z=3" },
        { "a byte that is no UTF-8", replaced (intact, "value=\"2\"", "value=\"\xc3\""), "list a: x=1 y=? | list b: z=3" },
        { "a control byte", replaced (intact, "value=\"2\"", "value=\"\x01\""), "list a: x=1 y=? | list b: z=3" },
        { "an end tag lost", replaced (intact, "</list>", "<#list>"), "list a: x=1 y=2 | list b: z=3" },
        { "the root's tag flipped", replaced (intact, "<root>", "<rxot>"), "list a: x=1 y=2 | list b: z=3" },
        { "the root's tag lost", replaced (intact, "<root>", "#root>"), "list a: x=1 y=2 | list b: z=3" },
        { "a container's name unreadable", replaced (intact, "<list id=\"b\"", "<l\xff\xffst id=\"b\""), "list a: x=1 y=2" },
        { "bytes inserted", replaced (intact, "<item id=\"z\"", "<<>\"\x02<item id=\"z\""), "list a: x=1 y=2 | list b: z=3" },
        { "an unknown escape", replaced (intact, "value=\"3\"", "value=\"&bogus;\""), "list a: x=1 y=2 | list b: z=?" },
        { "truncated", intact.substr (0, intact.find ("<list id=\"b\"") + 5), "list a: x=1 y=2" },
        { "garbage", "\x13\x37 no tags at all", "nothing" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (salvaged (c.text), c.expected) << c.damage;

    // Index 1 is the lost quote, so the order of the table matters here. The exact count is left
    // open; only the intact text has to report none.
    EXPECT_GT (SafeXml::salvage (cases[1].text.data(), cases[1].text.size(), grammar).damagedParts, 0);
    EXPECT_EQ (SafeXml::salvage (intact.data(), intact.size(), grammar).damagedParts, 0);
}

TEST (SafeXml, EscapedValuesComeBackAsTheyWereWritten)
{
    juce::XmlElement root ("root");
    auto* item = root.createNewChildElement ("list")->createNewChildElement ("item");
    // Holds characters that need escaping in an attribute, a two-byte character, and a tab, which
    // XML attribute normalisation would turn into a space if it were written raw.
    item->setAttribute ("value", juce::String::fromUTF8 ("a<b>&\"c\" \xc3\xa9\t"));
    const auto text = root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();

    const auto result = SafeXml::salvage (text.data(), text.size(), grammar);
    ASSERT_TRUE (result.root.has_value());
    EXPECT_EQ (result.root->children.at (0).children.at (0)["value"], item->getStringAttribute ("value"));
}

TEST (SafeXml, MutatedTextsNeverHangOrCrashTheSalvage)
{
    // The fixed seed makes a failing run repeatable. The lambda is mutable because it owns the
    // generator and each draw changes its state. It runs under a time limit, so that an endless
    // loop shows up as a failed test.
    auto finished = osmira::testing::hostile::finishesWithin ([random = std::mt19937 (99)]() mutable {
        for (int round = 0; round < 20000; ++round)
        {
            auto text = intact;

            for (int edit = 0, edits = 1 + (int) (random() % 6); edit < edits; ++edit)
            {
                const auto at = random() % text.size();

                switch (random() % 3)
                {
                    case 0: text[at] = (char) (random() & 0xff); break;
                    // Removes 0 to 7 bytes; erase() stops at the end of the text by itself, so no
                    // range check is needed.
                    case 1: text.erase (at, random() % 8); break;
                    // Inserts 1 to 4 copies of one of seven bytes: those that steer an XML parser,
                    // and one that cannot occur in UTF-8. The 7 must match the number of
                    // characters in the literal.
                    default: text.insert (at, std::string (1 + random() % 4, "<>\"=/ \xff"[random() % 7])); break;
                }

                // An edit can erase the whole text, and the next one would then compute random() %
                // 0, which is undefined.
                if (text.empty())
                    text = "<";
            }

            // The recovered tree is of no interest here; coming back at all is the result.
            juce::ignoreUnused (SafeXml::salvage (text.data(), text.size(), grammar));
        }
    }, 20000);

    EXPECT_TRUE (finished);
}
} // namespace
