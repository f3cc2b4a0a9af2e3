// osmira-artgen: draws every image of the editor's resource archive from the art manifest.
//
//   osmira-artgen --manifest resources/art/manifest.json --fonts resources/fonts --out <folder>
//                 [--texts <choice texts.json>] [--only <entry name>]...
//
// Each entry is written as <folder>/<entry name>; the same manifest, fonts and generator always
// give the same bytes. The manifest's keyboard geometry adds the key images and keyboard/config.xml.

#include "ArtManifest.h"
#include "HV_Shared_Lib/utils/BoundedFileReader.h"
#include "ArtStyle.h"
#include "KeyboardLayout.h"
#include "PainterRegistry.h"
#include "StripRenderer.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

namespace
{
// Turns the command line into files on disk: the options name the inputs, the manifest and fonts
// are loaded from them, and the image entries are then rendered one by one and written. When the
// manifest has keyboard geometry, the key entries computed from it join the manifest's own list
// and go through the same loop. Loading failures and write failures travel as exceptions to one
// handler in main, which prints them and returns 1; bad arguments return 2 before anything is
// read.
struct Options
{
    juce::File manifest, fonts, out, texts;
    juce::StringArray only;
};

// Reads the arguments as key and value pairs, so the index moves by two. An unknown key stops the
// parse at once, while a repeated one overwrites the earlier value, except --only, which collects.
bool parseOptions (const juce::StringArray& arguments, Options& options)
{
    for (int i = 0; i + 1 < arguments.size(); i += 2)
    {
        const auto& key = arguments[i];
        // Relative paths are resolved against the working directory; getChildFile keeps an
        // absolute path as it is. --only ignores this and takes the raw argument, because it is
        // compared with entry names.
        const auto value = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[i + 1]);
        if (key == "--manifest")
            options.manifest = value;
        else if (key == "--fonts")
            options.fonts = value;
        else if (key == "--out")
            options.out = value;
        else if (key == "--texts")
            options.texts = value;
        else if (key == "--only")
            options.only.add (arguments[i + 1]);
        else
            return false;
    }
    // The loop leaves a trailing key without a value unread, so the odd count is what rejects it:
    // five arguments give two pairs and a failure here. A default File means the option was not
    // given.
    return arguments.size() % 2 == 0 && options.manifest != juce::File() && options.fonts != juce::File() &&
           options.out != juce::File();
}
} // namespace

int main (int argc, char** argv)
{
    using namespace osmira::artgen;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    if (!parseOptions (arguments, options))
    {
        std::fprintf (stderr,
                      "usage: osmira-artgen --manifest FILE --fonts FOLDER --out FOLDER [--texts FILE] [--only ENTRY]...\n");
        return 2;
    }

    try
    {
        const auto manifest = ArtManifest::load (options.manifest);
        const ArtStyle style (manifest.getFonts(), options.fonts);
        const PainterRegistry registry;
        juce::var choiceTexts;
        if (options.texts != juce::File()
            && !juce::JSON::parse (halvane::readRegularFile (options.texts, maximumInputBytes).data.toString(), choiceTexts).wasOk())
            throw std::runtime_error (("cannot read the choice texts " + options.texts.getFullPathName()).toStdString());
        // The context holds references only, so the manifest, style and choice texts must stay
        // alive for the whole rendering loop. Without --texts the last one is a void var.
        const PaintContext context{manifest, style, choiceTexts};

        // A copy, since the key entries are appended to it while the manifest stays const.
        auto entries = manifest.getEntries();
        std::optional<KeyboardLayout> keyboard;
        if (!manifest.getKeyboard().isVoid())
        {
            keyboard.emplace (manifest.getKeyboard());
            const auto keys = keyboard->makeEntries();
            entries.insert (entries.end(), keys.begin(), keys.end());
        }

        int written = 0;
        juce::int64 bytes = 0;
        auto write = [&] (const juce::String& name, const void* data, size_t size)
        {
            const auto file = options.out.getChildFile (name);
            // Entry names may contain folders, such as "keyboard/1_0.png", so the parent folder is
            // created before each write.
            if (!file.getParentDirectory().createDirectory() || !file.replaceWithData (data, size))
                throw std::runtime_error (("cannot write " + file.getFullPathName()).toStdString());
            ++written;
            bytes += static_cast<juce::int64> (size);
        };

        constexpr auto configName = "keyboard/config.xml";
        // The layout file is not an entry, so it needs its own --only check under this fixed name.
        if (keyboard && (options.only.isEmpty() || options.only.contains (configName)))
        {
            const auto xml = keyboard->makeConfigXml();
            write (configName, xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        }

        for (const auto& entry : entries)
        {
            if (!options.only.isEmpty() && !options.only.contains (entry.name))
                continue;

            const auto* painter = registry.find (entry.painter);
            // The painter is looked up only when its entry is reached, so files written before an
            // unknown kind stay in the output folder.
            if (painter == nullptr)
            {
                std::fprintf (stderr, "osmira-artgen: %s: unknown painter \"%s\" (known: %s)\n", entry.name.toRawUTF8(),
                              entry.painter.toRawUTF8(), registry.getKinds().joinIntoString (", ").toRawUTF8());
                return 1;
            }

            const auto png = StripRenderer::encodePng (StripRenderer::render (entry, *painter, context));
            write (entry.name, png.getData(), png.getSize());
        }
        std::printf ("osmira-artgen: %d images, %lld bytes -> %s\n", written, static_cast<long long> (bytes),
                     options.out.getFullPathName().toRawUTF8());
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "osmira-artgen: %s\n", e.what());
        return 1;
    }
}
