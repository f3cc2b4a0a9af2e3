#include "HV_Shared_Lib/utils/SafeXml.h"

#include "HostileFiles.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
namespace SafeXml = halvane::SafeXml;

const SafeXml::Grammar grammar { "root", { "root", "list", "item" }, { "item" }, { "id", "value" } };

const std::string intact = "<root><list id=\"a\"><item id=\"x\" value=\"1\"/><item id=\"y\" value=\"2\"/></list>"
                           "<list id=\"b\"><item id=\"z\" value=\"3\"/></list></root>";

/** "list a: x=1 y=2 | list b: z=3": what a salvage kept, in a form a table can compare. */
juce::String summarise (const std::optional<SafeXml::Element>& root)
{
    if (! root)
        return "nothing";

    const auto attribute = [] (const SafeXml::Element& element, const char* name) {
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

std::string replaced (std::string text, const std::string& what, const std::string& with)
{
    text.replace (text.find (what), what.size(), with);
    return text;
}

TEST (SafeXml, StrictParsingRefusesWhatTheFrameworkCannotBeTrustedWith)
{
    EXPECT_NE (SafeXml::parse (intact.data(), intact.size()).xml, nullptr);

    const struct
    {
        std::string text;
        const char* reason;
    } cases[] { { "", "empty" },
                { "<a b=\"\xff\"/>", "not UTF-8" },
                { juce::String::repeatedString ("<a>", 100).toStdString(), "nest deeper" },
                { "<a><b></a>", "not well-formed XML" } };

    for (const auto& c : cases)
    {
        const auto result = SafeXml::parse (c.text.data(), c.text.size());
        EXPECT_EQ (result.xml, nullptr) << c.reason;
        EXPECT_TRUE (result.error.contains (c.reason)) << result.error;
    }
}

TEST (SafeXml, ASalvageKeepsEveryIntactElementAndLeavesOutOnlyTheDamagedOnes)
{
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

    EXPECT_GT (SafeXml::salvage (cases[1].text.data(), cases[1].text.size(), grammar).damagedParts, 0);
    EXPECT_EQ (SafeXml::salvage (intact.data(), intact.size(), grammar).damagedParts, 0);
}

TEST (SafeXml, EscapedValuesComeBackAsTheyWereWritten)
{
    juce::XmlElement root ("root");
    auto* item = root.createNewChildElement ("list")->createNewChildElement ("item");
    item->setAttribute ("value", juce::String::fromUTF8 ("a<b>&\"c\" \xc3\xa9\t"));
    const auto text = root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();

    const auto result = SafeXml::salvage (text.data(), text.size(), grammar);
    ASSERT_TRUE (result.root.has_value());
    EXPECT_EQ (result.root->children.at (0).children.at (0)["value"], item->getStringAttribute ("value"));
}

TEST (SafeXml, MutatedTextsNeverHangOrCrashTheSalvage)
{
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
                    case 1: text.erase (at, random() % 8); break;
                    default: text.insert (at, std::string (1 + random() % 4, "<>\"=/ \xff"[random() % 7])); break;
                }

                if (text.empty())
                    text = "<";
            }

            juce::ignoreUnused (SafeXml::salvage (text.data(), text.size(), grammar));
        }
    }, 20000);

    EXPECT_TRUE (finished);
}
} // namespace
