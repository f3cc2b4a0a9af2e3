/*
 * Counts the sync note lengths on the first call and keeps the result.
 */
#include "BrowserIdentifiers.h"

#include "parameters/ValueTextTables.h"

namespace osmira::ids
{
int getNumSyncNoteLengths()
{
    static const int count = tables::getSyncNoteLengthsInBeats().size();
    return count;
}
} // namespace osmira::ids
