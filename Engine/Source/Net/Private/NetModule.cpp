#include "Modules/ModuleManager.h"
#include "Net/NetLog.h"

DEFINE_LOG_CATEGORY(LogNet);

IMPLEMENT_MODULE(FDefaultModuleImpl, Net)
