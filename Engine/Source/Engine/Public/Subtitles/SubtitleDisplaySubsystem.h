/*
 * Holds one set of subtitle appearance choices per game instance, so that widgets share a single
 * format. Code fetches the subsystem through its static getter, reads the current format by
 * reference and replaces it as a whole through the setter. The change event passes listeners a
 * complete format, not the single field that differs.
 */
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Subsystems/GameInstanceSubsystem.h"

enum class ESubtitleDisplayTextSize : uint8
{
    // Values count up implicitly from 0 (ExtraSmall) to 4 (ExtraLarge), so inserting an entry
    // renumbers those after it.
    ExtraSmall,
    Small,
    Medium,
    Large,
    ExtraLarge,
};
DECLARE_ENUM(ESubtitleDisplayTextSize)

// How long a subtitle line stays up, from slow readers to fast ones.
enum class ESubtitleDisplaySpeed : uint8
{
    VerySlow,
    Slow,
    Medium,
    Fast,
    VeryFast,
};
DECLARE_ENUM(ESubtitleDisplaySpeed)

enum class ESubtitleDisplayTextColor : uint8
{
    White,
    Yellow,
};
DECLARE_ENUM(ESubtitleDisplayTextColor)

enum class ESubtitleDisplayTextBorder : uint8
{
    None,
    Outline,
    DropShadow,
};
DECLARE_ENUM(ESubtitleDisplayTextBorder)

enum class ESubtitleDisplayBackgroundOpacity : uint8
{
    Clear,
    Low,
    Medium,
    High,
    Solid,
};
DECLARE_ENUM(ESubtitleDisplayBackgroundOpacity)

// How subtitles are shown.
struct FSubtitleFormat
{
    DECLARE_STRUCT(FSubtitleFormat)

    ESubtitleDisplayTextSize SubtitleTextSize = ESubtitleDisplayTextSize::Medium;
    ESubtitleDisplaySpeed SubtitleDisplaySpeed = ESubtitleDisplaySpeed::Medium;
    ESubtitleDisplayTextColor SubtitleTextColor = ESubtitleDisplayTextColor::White;
    ESubtitleDisplayTextBorder SubtitleTextBorder = ESubtitleDisplayTextBorder::None;
    ESubtitleDisplayBackgroundOpacity SubtitleBackgroundOpacity = ESubtitleDisplayBackgroundOpacity::Medium;

    // Compares every field, and a field added later joins in by itself; two formats differing only
    // in border are unequal.
    friend bool operator==(const FSubtitleFormat&, const FSubtitleFormat&) = default;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnSubtitleDisplayOptionsChanged, const FSubtitleFormat& /*Format*/);

// The game instance's subtitle display options, which the subtitle widgets read.
class USubtitleDisplaySubsystem : public UGameInstanceSubsystem
{
    DECLARE_CLASS(USubtitleDisplaySubsystem, UGameInstanceSubsystem)

public:
    USubtitleDisplaySubsystem() = default;

    static USubtitleDisplaySubsystem* Get(const UGameInstance* GameInstance);

    void SetSubtitleDisplayOptions(const FSubtitleFormat& InOptions);
    // Refers to the live member, so copy the result to keep the old options across a change.
    const FSubtitleFormat& GetSubtitleDisplayOptions() const { return Format; }

    // Binding does not replay the current format; a new listener must read it once itself.
    FOnSubtitleDisplayOptionsChanged DisplayFormatChangedEvent;

private:
    // Readable before any setter call, starting from the struct's defaults.
    FSubtitleFormat Format;
};
