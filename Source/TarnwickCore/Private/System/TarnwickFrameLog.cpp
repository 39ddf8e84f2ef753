#include "System/TarnwickFrameLog.h"

namespace TarnwickFrameLog
{
DEFINE_LOG_CATEGORY(LogTemp);
DEFINE_LOG_CATEGORY(LogRZAchievements);
DEFINE_LOG_CATEGORY(LogRZDataCoordinatorSubsystem);
}
