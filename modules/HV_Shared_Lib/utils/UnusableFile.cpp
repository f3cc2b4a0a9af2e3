#include "HV_Shared_Lib/utils/UnusableFile.h"

#include "HV_Shared_Lib/utils/BoundedFileReader.h"

#include <cstdio>
#include <sys/stat.h>

namespace halvane::UnusableFile
{
juce::String describe (const juce::File& file)
{
    if (! file.exists())
        return "it does not exist";

    if (file.isDirectory())
        return "a folder is in its place";

    if (! isRegularFile (file))
        return "it is not a regular file";

    if (file.getSize() == 0)
        return "it is empty";

    return "it is damaged";
}

juce::File getBackupFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".bak");
}

juce::File keepAside (const juce::File& file)
{
    struct stat info {};

    // lstat: a link is moved as the link; a folder is left alone (it may hold anything).
    if (file.getFullPathName().isEmpty() || ::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || S_ISDIR (info.st_mode))
        return {};

    auto backup = getBackupFile (file);

    for (int number = 2; backup.exists() || backup.isSymbolicLink(); ++number)
        backup = file.getSiblingFile (file.getFileName() + " (" + juce::String (number) + ").bak");

    // rename() keeps the bytes (or the special file) exactly as they were; no copy can fail halfway.
    if (std::rename (file.getFullPathName().toRawUTF8(), backup.getFullPathName().toRawUTF8()) != 0)
        return {};

    return backup;
}

bool isMarkedReadOnly (const juce::File& file)
{
    struct stat info {};

    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace halvane::UnusableFile
