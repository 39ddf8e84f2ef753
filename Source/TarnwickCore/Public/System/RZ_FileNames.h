#pragma once

#include "CoreMinimal.h"

namespace RZ_FileNames
{
// Makes text built from names (labels, levels, owners, graphs) one valid file-name component:
// separators, characters file systems refuse, control characters and trailing dots and spaces become
// '_', and an empty or reserved device name gets a leading '_'. The result never leaves its folder.
FString MakeValidFileName(const FString& Text);
}
