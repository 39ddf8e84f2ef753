/*
 * Registers the asset user data class and its interface with the reflection system.
 */
#include "Engine/AssetUserData.h"

IMPLEMENT_CLASS(UAssetUserData);
IMPLEMENT_CLASS(UInterface_AssetUserData);
