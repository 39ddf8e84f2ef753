// Checks a screenshot of the program's window (a PNG file, or a PPM file of the X screen): its size,
// and regions of it against the background colour (the colour of the bottom-left corner).
//
//   TarnwickScreenshotCheck <file.png> <width> <height> [<check> <x0> <y0> <x1> <y1> <amount>]...
//     differs  at least <amount> percent of the region's pixels are not the background colour
//     bright   at least <amount> pixels of the region are bright (text: every channel above 170)
//     plain    at most <amount> pixels of the region are not the background colour
//     dim      at most <amount> pixels of the region are bright (no text, on any background)
// Exits 0 when every check holds; 1, naming each one that does not, otherwise.

#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
struct FImage
{
    int Width = 0;
    int Height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> Pixels{nullptr, stbi_image_free};
    const unsigned char* At(int X, int Y) const { return Pixels.get() + (static_cast<size_t>(Y) * Width + X) * 3; }
};

bool SameColour(const unsigned char* A, const unsigned char* B)
{
    return std::memcmp(A, B, 3) == 0;
}

bool Check(const FImage& Image, const char* Kind, int X0, int Y0, int X1, int Y1, long Amount)
{
    if (X0 < 0 || Y0 < 0 || X1 > Image.Width || Y1 > Image.Height || X0 >= X1 || Y0 >= Y1)
    {
        std::printf("FAILED: %s %d %d %d %d lies outside the %dx%d image\n", Kind, X0, Y0, X1, Y1, Image.Width, Image.Height);
        return false;
    }
    const unsigned char* Background = Image.At(0, Image.Height - 1);
    long Differing = 0;
    long Bright = 0;
    for (int Y = Y0; Y < Y1; ++Y)
    {
        for (int X = X0; X < X1; ++X)
        {
            const unsigned char* P = Image.At(X, Y);
            Differing += SameColour(P, Background) ? 0 : 1;
            Bright += P[0] > 170 && P[1] > 170 && P[2] > 170 ? 1 : 0;
        }
    }
    const long Total = static_cast<long>(X1 - X0) * (Y1 - Y0);
    bool bOk = false;
    if (std::strcmp(Kind, "differs") == 0) bOk = Differing * 100 >= Amount * Total;
    else if (std::strcmp(Kind, "bright") == 0) bOk = Bright >= Amount;
    else if (std::strcmp(Kind, "plain") == 0) bOk = Differing <= Amount;
    else if (std::strcmp(Kind, "dim") == 0) bOk = Bright <= Amount;
    else
    {
        std::printf("FAILED: unknown check '%s'\n", Kind);
        return false;
    }
    std::printf("%s %s %d %d %d %d %ld: %ld of %ld pixels differ from the background, %ld bright\n", bOk ? "ok" : "FAILED:", Kind, X0, Y0,
                X1, Y1, Amount, Differing, Total, Bright);
    return bOk;
}
}

int main(int Argc, char** Argv)
{
    if (Argc < 4 || (Argc - 4) % 6 != 0)
    {
        std::fprintf(stderr, "usage: %s <file.png> <width> <height> [<check> <x0> <y0> <x1> <y1> <amount>]...\n", Argv[0]);
        return 2;
    }
    FImage Image;
    int Channels = 0;
    Image.Pixels.reset(stbi_load(Argv[1], &Image.Width, &Image.Height, &Channels, 3));
    if (!Image.Pixels)
    {
        std::printf("FAILED: %s is no image (%s)\n", Argv[1], stbi_failure_reason());
        return 1;
    }
    bool bOk = true;
    if (Image.Width != std::atoi(Argv[2]) || Image.Height != std::atoi(Argv[3]))
    {
        std::printf("FAILED: %s is %dx%d, not %sx%s\n", Argv[1], Image.Width, Image.Height, Argv[2], Argv[3]);
        bOk = false;
    }
    for (int Index = 4; bOk && Index + 5 < Argc; Index += 6)
    {
        bOk = Check(Image, Argv[Index], std::atoi(Argv[Index + 1]), std::atoi(Argv[Index + 2]), std::atoi(Argv[Index + 3]),
                    std::atoi(Argv[Index + 4]), std::atol(Argv[Index + 5])) && bOk;
    }
    return bOk ? 0 : 1;
}
