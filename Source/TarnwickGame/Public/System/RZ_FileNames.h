#pragma once

#include "CoreMinimal.h"

namespace RZ_FileNames
{
// Makes text built from names (labels, levels, owners, graphs) one valid file-name component:
// separators, characters file systems refuse and control characters become '_', and a result that
// would be empty, "." or ".." becomes "_" followed by it. The result never leaves its folder.
FString MakeValidFileName(const FString& Text);
}
