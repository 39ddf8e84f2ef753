/*
 * Defines the plugin's log category object, once for the whole program.
 */
#include "VoronoiDiagramLog.h"

DEFINE_LOG_CATEGORY(LogVoronoiDiagram);
