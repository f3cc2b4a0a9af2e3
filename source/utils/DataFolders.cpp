#include "DataFolders.h"

#ifndef OSMIRA_INSTALL_DATA_DIR
 #define OSMIRA_INSTALL_DATA_DIR ""
#endif

namespace osmira
{
const halvane::SpecialFolders& getDataFolders()
{
    // Immutable after construction, so sharing it between instances is safe.
    static const halvane::SpecialFolders folders ("Halvane", "Osmira", OSMIRA_INSTALL_DATA_DIR);
    return folders;
}
} // namespace osmira
