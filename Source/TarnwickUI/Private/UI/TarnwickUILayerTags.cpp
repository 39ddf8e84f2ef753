#include "NativeGameplayTags.h"

// The user interface's own record of the modal layer. It names the same tag as
// TarnwickGameplayTags::UI_Layer_Modal; the dictionary holds the tag once.
namespace TarnwickUILayerTags
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(UI_Layer_Modal, "UI.Layer.Modal");
}
