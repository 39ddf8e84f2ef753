#include "RZSave/SaveGame.h"
// A plugin's and a game module's header of the same name: the plugin's is the one of this layer.
#include "Names.h"
