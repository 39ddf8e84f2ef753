/*
 * Checks ConstructTravelURL through a table of requests, each giving an online mode, a map, one
 * option and the URL expected. The rows fall into accepted options, options that would change the
 * URL's structure, and unusable map names. A refusal has to show twice, as an empty URL and as a
 * filled error text.
 */
#include "CommonSessionTypes.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(CommonSession, TravelURLCarriesTheOptionsAndRefusesOptionsThatChangeItsShape)
{
    struct FCase
    {
        ECommonSessionOnlineMode Mode;
        const TCHAR* Map;
        const TCHAR* Key;
        const TCHAR* Value;
        const TCHAR* Expected;  // empty: refused
    };
    // The fourth row has an empty value, so the option is written bare as "?flag", without "=". In
    // the fifth, "x?listen" would read as a second option if it were let through.
    const FCase Cases[] = {
        {ECommonSessionOnlineMode::Online, TEXT("Arena"), TEXT("game"), TEXT("InGame"), TEXT("Arena?listen?game=InGame")},
        {ECommonSessionOnlineMode::LAN, TEXT("Arena"), TEXT("newgame"), TEXT("true"), TEXT("Arena?listen?newgame=true")},
        {ECommonSessionOnlineMode::Offline, TEXT("Arena"), TEXT("newgame"), TEXT("true"), TEXT("Arena?newgame=true")},
        {ECommonSessionOnlineMode::Online, TEXT("Arena"), TEXT("flag"), TEXT(""), TEXT("Arena?listen?flag")},
        {ECommonSessionOnlineMode::Online, TEXT("Arena"), TEXT("game"), TEXT("x?listen"), TEXT("")},
        {ECommonSessionOnlineMode::Online, TEXT("Arena"), TEXT("game"), TEXT("x#portal"), TEXT("")},
        {ECommonSessionOnlineMode::Online, TEXT("Arena"), TEXT("a=b"), TEXT("c"), TEXT("")},
        {ECommonSessionOnlineMode::Online, TEXT("Arena"), TEXT(""), TEXT("c"), TEXT("")},
        {ECommonSessionOnlineMode::Online, TEXT("Arena"), TEXT("game"), TEXT("two words"), TEXT("")},
        {ECommonSessionOnlineMode::Online, TEXT("Are?na"), TEXT("game"), TEXT("InGame"), TEXT("")},
        {ECommonSessionOnlineMode::Online, TEXT(""), TEXT("game"), TEXT("InGame"), TEXT("")},
    };
    for (const FCase& Case : Cases)
    {
        UCommonSession_HostSessionRequest* Request = NewObject<UCommonSession_HostSessionRequest>();
        Request->OnlineMode = Case.Mode;
        // The row without a map leaves MapID at its default, which reaches the missing-map
        // refusal.
        if (*Case.Map) Request->MapID = FPrimaryAssetId(FPrimaryAssetType(TEXT("Map")), FName(Case.Map));
        Request->ExtraArgs.Add(Case.Key, Case.Value);
        FText Error;
        const FString URL = Request->ConstructTravelURL(&Error);
        EXPECT_EQ(URL, FString(Case.Expected)) << Case.Map << " " << Case.Key << "=" << Case.Value;
        // Fails both for a refusal without a reason and for an error set beside a usable URL.
        EXPECT_EQ(URL.IsEmpty(), !Error.IsEmpty()) << Case.Key;
    }
}
