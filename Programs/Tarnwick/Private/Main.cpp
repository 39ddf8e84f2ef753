#include "CoreMinimal.h"

#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("Tarnwick\n");
    return 0;
}
