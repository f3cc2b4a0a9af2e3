// cptpack: packs a folder into a plain resource archive that halvane::hvl::CPTFile reads.
//
//   cptpack [--info TEXT] <folder> <archive>

#include "CPTArchiveBuilder.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

// Turns a folder into one archive file in a single pass: sorts the arguments into header text and
// two paths, collects the folder, builds the bytes in memory and writes them out, with exit code 0
// on success, 2 for wrong usage and 1 for a failure.
int main (int argc, char** argv)
{
    std::vector<std::string> arguments (argv + 1, argv + argc);
    std::string information = "cptpack";
    std::vector<std::string> paths;

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        // The extra increment consumes the text so it is not counted as a path; if the option is
        // repeated, the last text wins.
        if (arguments[i] == "--info" && i + 1 < arguments.size())
            information = arguments[++i];
        else
            paths.push_back (arguments[i]);
    }

    if (paths.size() != 2)
    {
        std::fprintf (stderr, "usage: cptpack [--info TEXT] <folder> <archive>\n");
        return 2;
    }

    try
    {
        auto builder = halvane::hvl::CPTArchiveBuilder::fromFolder (paths[0]);
        builder.setInformation (information);
        // The information must be set before this call, and the target is not touched until all
        // bytes exist, so a std::length_error here leaves an earlier archive as it was.
        const auto bytes = builder.build();
        halvane::hvl::CPTArchiveBuilder::writeFile (paths[1], bytes);
        std::printf ("cptpack: %zu entries, %zu bytes -> %s\n", builder.getEntries().size(), bytes.size(), paths[1].c_str());
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "cptpack: %s\n", e.what());
        return 1;
    }
}
