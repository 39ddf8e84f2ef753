// Checks a screenshot of the program's window (a PNG file, or a PPM file of the X screen): its size,
// and regions of it against the background colour (the colour of the bottom-left corner).
//
//   TarnwickScreenshotCheck <file.png> <width> <height> [<check> <x0> <y0> <x1> <y1> <amount>]...
//     differs  at least <amount> percent of the region's pixels are not the background colour
//     bright   at least <amount> pixels of the region are bright (text: every channel above 170)
//     plain    at most <amount> pixels of the region are not the background colour
//     dim      at most <amount> pixels of the region are bright (no text, on any background)
//     colour=RRGGBB
//              at least <amount> percent of the region's pixels are that colour (hex), each channel
//              within 2 of it
//     find=RRGGBB
//              at least <amount> pixels of the region are that colour (each channel within 2); prints
//              "found <x> <y>", the middle of those pixels
//     same=<other.png>
//              at most <amount> pixels of the region differ from the same region of the other image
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

bool Load(const char* File, FImage& Image)
{
    int Channels = 0;
    Image.Pixels.reset(stbi_load(File, &Image.Width, &Image.Height, &Channels, 3));
    return Image.Pixels != nullptr;
}

bool Near(const unsigned char* P, const unsigned char* Colour)
{
    for (int Channel = 0; Channel < 3; ++Channel)
    {
        if (std::abs(static_cast<int>(P[Channel]) - static_cast<int>(Colour[Channel])) > 2) return false;
    }
    return true;
}

// The region's pixels against a colour given in hex, or against another image.
bool CheckAgainst(const FImage& Image, const char* Kind, int X0, int Y0, int X1, int Y1, long Amount)
{
    const long Total = static_cast<long>(X1 - X0) * (Y1 - Y0);
    long Matching = 0;
    if (std::strncmp(Kind, "find=", 5) == 0)
    {
        char* End = nullptr;
        const unsigned long Hex = std::strtoul(Kind + 5, &End, 16);
        if (std::strlen(Kind + 5) != 6 || *End != 0)
        {
            std::printf("FAILED: '%s' names no colour RRGGBB\n", Kind);
            return false;
        }
        const unsigned char Colour[3] = {static_cast<unsigned char>(Hex >> 16), static_cast<unsigned char>(Hex >> 8), static_cast<unsigned char>(Hex)};
        long SumX = 0;
        long SumY = 0;
        for (int Y = Y0; Y < Y1; ++Y)
        {
            for (int X = X0; X < X1; ++X)
            {
                if (!Near(Image.At(X, Y), Colour)) continue;
                ++Matching;
                SumX += X;
                SumY += Y;
            }
        }
        const bool bOk = Matching >= Amount && Matching > 0;
        std::printf("%s %s %d %d %d %d %ld: %ld pixels are that colour\n", bOk ? "ok" : "FAILED:", Kind, X0, Y0, X1, Y1, Amount, Matching);
        if (bOk) std::printf("found %ld %ld\n", SumX / Matching, SumY / Matching);
        return bOk;
    }
    if (std::strncmp(Kind, "colour=", 7) == 0)
    {
        char* End = nullptr;
        const unsigned long Hex = std::strtoul(Kind + 7, &End, 16);
        if (std::strlen(Kind + 7) != 6 || *End != 0)
        {
            std::printf("FAILED: '%s' names no colour RRGGBB\n", Kind);
            return false;
        }
        const unsigned char Colour[3] = {static_cast<unsigned char>(Hex >> 16), static_cast<unsigned char>(Hex >> 8), static_cast<unsigned char>(Hex)};
        for (int Y = Y0; Y < Y1; ++Y)
        {
            for (int X = X0; X < X1; ++X) Matching += Near(Image.At(X, Y), Colour) ? 1 : 0;
        }
        const bool bOk = Matching * 100 >= Amount * Total;
        std::printf("%s %s %d %d %d %d %ld: %ld of %ld pixels are that colour\n", bOk ? "ok" : "FAILED:", Kind, X0, Y0, X1, Y1, Amount, Matching, Total);
        return bOk;
    }
    FImage Other;
    if (!Load(Kind + 5, Other) || Other.Width != Image.Width || Other.Height != Image.Height)
    {
        std::printf("FAILED: %s is no image of the same size\n", Kind + 5);
        return false;
    }
    for (int Y = Y0; Y < Y1; ++Y)
    {
        for (int X = X0; X < X1; ++X) Matching += SameColour(Image.At(X, Y), Other.At(X, Y)) ? 1 : 0;
    }
    const bool bOk = Total - Matching <= Amount;
    std::printf("%s %s %d %d %d %d %ld: %ld of %ld pixels differ\n", bOk ? "ok" : "FAILED:", Kind, X0, Y0, X1, Y1, Amount, Total - Matching, Total);
    return bOk;
}

bool Check(const FImage& Image, const char* Kind, int X0, int Y0, int X1, int Y1, long Amount)
{
    if (X0 < 0 || Y0 < 0 || X1 > Image.Width || Y1 > Image.Height || X0 >= X1 || Y0 >= Y1)
    {
        std::printf("FAILED: %s %d %d %d %d lies outside the %dx%d image\n", Kind, X0, Y0, X1, Y1, Image.Width, Image.Height);
        return false;
    }
    if (std::strncmp(Kind, "colour=", 7) == 0 || std::strncmp(Kind, "same=", 5) == 0 || std::strncmp(Kind, "find=", 5) == 0) return CheckAgainst(Image, Kind, X0, Y0, X1, Y1, Amount);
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
