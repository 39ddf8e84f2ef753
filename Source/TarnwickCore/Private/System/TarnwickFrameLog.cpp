/*
 * Defines the storage of the LogTemp category inside the TarnwickFrameLog namespace.
 */
#include "System/TarnwickFrameLog.h"

namespace TarnwickFrameLog
{
DEFINE_LOG_CATEGORY(LogTemp);
}
