#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

namespace ETimespan
{
inline constexpr int64 TicksPerMicrosecond = 10;
inline constexpr int64 TicksPerMillisecond = 10000;
inline constexpr int64 TicksPerSecond = 10000000;
inline constexpr int64 TicksPerMinute = 600000000;
inline constexpr int64 TicksPerHour = 36000000000;
inline constexpr int64 TicksPerDay = 864000000000;
inline constexpr int64 TicksPerWeek = 6048000000000;
inline constexpr int64 NanosecondsPerTick = 100;
inline constexpr int64 MaxTicks = 9223372036854775807LL;
inline constexpr int64 MinTicks = -9223372036854775807LL - 1;
}

// A span of time in ticks of 100 nanoseconds; may be negative.
class FTimespan
{
public:
    constexpr FTimespan() = default;
    constexpr explicit FTimespan(int64 InTicks) : Ticks(InTicks) {}
    FTimespan(int32 Hours, int32 Minutes, int32 Seconds);
    FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds);
    FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds, int32 FractionNano);

    static FTimespan FromDays(double Days);
    static FTimespan FromHours(double Hours);
    static FTimespan FromMinutes(double Minutes);
    static FTimespan FromSeconds(double Seconds);
    static FTimespan FromMilliseconds(double Milliseconds);
    static FTimespan FromMicroseconds(double Microseconds);
    static constexpr FTimespan Zero() { return FTimespan(0); }
    static constexpr FTimespan MaxValue() { return FTimespan(ETimespan::MaxTicks); }
    static constexpr FTimespan MinValue() { return FTimespan(ETimespan::MinTicks); }
    static double Ratio(FTimespan Dividend, FTimespan Divisor) { return double(Dividend.Ticks) / double(Divisor.Ticks); }

    constexpr int64 GetTicks() const { return Ticks; }
    // The parts of the span; all carry its sign.
    int32 GetDays() const { return static_cast<int32>(Ticks / ETimespan::TicksPerDay); }
    int32 GetHours() const { return static_cast<int32>((Ticks / ETimespan::TicksPerHour) % 24); }
    int32 GetMinutes() const { return static_cast<int32>((Ticks / ETimespan::TicksPerMinute) % 60); }
    int32 GetSeconds() const { return static_cast<int32>((Ticks / ETimespan::TicksPerSecond) % 60); }
    int32 GetFractionMilli() const { return static_cast<int32>((Ticks % ETimespan::TicksPerSecond) / ETimespan::TicksPerMillisecond); }
    int32 GetFractionMicro() const { return static_cast<int32>((Ticks % ETimespan::TicksPerSecond) / ETimespan::TicksPerMicrosecond); }
    int32 GetFractionNano() const { return static_cast<int32>((Ticks % ETimespan::TicksPerSecond) * ETimespan::NanosecondsPerTick); }
    int32 GetFractionTicks() const { return static_cast<int32>(Ticks % ETimespan::TicksPerSecond); }
    double GetTotalDays() const { return double(Ticks) / double(ETimespan::TicksPerDay); }
    double GetTotalHours() const { return double(Ticks) / double(ETimespan::TicksPerHour); }
    double GetTotalMinutes() const { return double(Ticks) / double(ETimespan::TicksPerMinute); }
    double GetTotalSeconds() const { return double(Ticks) / double(ETimespan::TicksPerSecond); }
    double GetTotalMilliseconds() const { return double(Ticks) / double(ETimespan::TicksPerMillisecond); }
    double GetTotalMicroseconds() const { return double(Ticks) / double(ETimespan::TicksPerMicrosecond); }
    FTimespan GetDuration() const { return FTimespan(Ticks >= 0 ? Ticks : -Ticks); }
    bool IsZero() const { return Ticks == 0; }

    // "+hh:mm:ss.fff", with "d." before the hours when the span has whole days ("-" for negative spans).
    FString ToString() const;
    // %d days, %D days (8 digits), %h hours, %m minutes, %s seconds (2 digits), %f milliseconds,
    // %u microseconds, %n nanoseconds; the text starts with the sign ('+' or '-').
    FString ToString(const TCHAR* Format) const;
    // Reads "[+|-][d.]hh:mm:ss[.fff]" (also "hh:mm"); false leaves Out unchanged.
    static bool Parse(const FString& Text, FTimespan& OutTimespan);

    constexpr FTimespan operator+(FTimespan Other) const { return FTimespan(Ticks + Other.Ticks); }
    constexpr FTimespan operator-(FTimespan Other) const { return FTimespan(Ticks - Other.Ticks); }
    constexpr FTimespan operator-() const { return FTimespan(-Ticks); }
    FTimespan operator*(double Scalar) const;
    FTimespan operator/(double Scalar) const;
    constexpr FTimespan operator%(FTimespan Other) const { return FTimespan(Ticks % Other.Ticks); }
    FTimespan& operator+=(FTimespan Other) { Ticks += Other.Ticks; return *this; }
    FTimespan& operator-=(FTimespan Other) { Ticks -= Other.Ticks; return *this; }
    FTimespan& operator*=(double Scalar) { return *this = *this * Scalar; }
    FTimespan& operator/=(double Scalar) { return *this = *this / Scalar; }
    constexpr auto operator<=>(const FTimespan&) const = default;
    constexpr bool operator==(const FTimespan&) const = default;

    friend uint32 GetTypeHash(const FTimespan& T) { return static_cast<uint32>(T.Ticks) + static_cast<uint32>(T.Ticks >> 32) * 23; }

private:
    int64 Ticks = 0;
};

inline FTimespan operator*(double Scalar, FTimespan Span) { return Span * Scalar; }

enum class EDayOfWeek { Monday = 0, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };
enum class EMonthOfYear { January = 1, February, March, April, May, June, July, August, September, October, November, December };

// A point in time in ticks of 100 nanoseconds since midnight, 1 January of the year 1 (proleptic
// Gregorian calendar). Whether it is local time or UTC is the caller's knowledge.
class FDateTime
{
public:
    constexpr FDateTime() = default;
    constexpr explicit FDateTime(int64 InTicks) : Ticks(InTicks) {}
    // A date outside the calendar's range (see Validate) gives 0 ticks.
    FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour = 0, int32 Minute = 0, int32 Second = 0, int32 Millisecond = 0);

    static FDateTime Now();
    static FDateTime UtcNow();
    static FDateTime Today();
    static constexpr FDateTime MinValue() { return FDateTime(0); }
    // 9999-12-31 23:59:59.9999999
    static constexpr FDateTime MaxValue() { return FDateTime(3652059 * ETimespan::TicksPerDay - 1); }
    static int32 DaysInMonth(int32 Year, int32 Month);
    static int32 DaysInYear(int32 Year) { return IsLeapYear(Year) ? 366 : 365; }
    static bool IsLeapYear(int32 Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }
    // True when the parts make a time of the years 1 to 9999.
    static bool Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond);
    static FDateTime FromUnixTimestamp(int64 UnixTime) { return FDateTime(UnixEpochTicks + UnixTime * ETimespan::TicksPerSecond); }
    static FDateTime FromJulianDay(double JulianDay);

    constexpr int64 GetTicks() const { return Ticks; }
    FDateTime GetDate() const { return FDateTime(Ticks - Ticks % ETimespan::TicksPerDay); }
    void GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const;
    int32 GetYear() const;
    int32 GetMonth() const;
    EMonthOfYear GetMonthOfYear() const { return static_cast<EMonthOfYear>(GetMonth()); }
    int32 GetDay() const;
    EDayOfWeek GetDayOfWeek() const { return static_cast<EDayOfWeek>((Ticks / ETimespan::TicksPerDay) % 7); }
    int32 GetDayOfYear() const;
    int32 GetHour() const { return static_cast<int32>((Ticks / ETimespan::TicksPerHour) % 24); }
    // 1 to 12.
    int32 GetHour12() const { const int32 H = GetHour() % 12; return H == 0 ? 12 : H; }
    int32 GetMinute() const { return static_cast<int32>((Ticks / ETimespan::TicksPerMinute) % 60); }
    int32 GetSecond() const { return static_cast<int32>((Ticks / ETimespan::TicksPerSecond) % 60); }
    int32 GetMillisecond() const { return static_cast<int32>((Ticks / ETimespan::TicksPerMillisecond) % 1000); }
    FTimespan GetTimeOfDay() const { return FTimespan(Ticks % ETimespan::TicksPerDay); }
    bool IsAfternoon() const { return GetHour() >= 12; }
    bool IsMorning() const { return GetHour() < 12; }
    double GetJulianDay() const { return 1721425.5 + double(Ticks) / double(ETimespan::TicksPerDay); }
    double GetModifiedJulianDay() const { return GetJulianDay() - 2400000.5; }

    // Seconds since 1970-01-01 00:00:00 (floor for times before it).
    int64 ToUnixTimestamp() const;
    double ToUnixTimestampDecimal() const { return double(Ticks - UnixEpochTicks) / double(ETimespan::TicksPerSecond); }

    // "%Y.%m.%d-%H.%M.%S"
    FString ToString() const;
    // %a weekday (Mon), %A weekday (Monday), %w weekday number (0 = Sunday), %y year (2 digits),
    // %Y year (4 digits), %b month (Jan), %B month (January), %m month (2 digits), %d day (2 digits),
    // %e day, %l hour 1-12, %I hour 01-12, %H hour (2 digits), %M minute, %S second, %p AM/PM,
    // %s milliseconds (3 digits), %j day of year (3 digits); any other character after '%' is copied.
    FString ToString(const TCHAR* Format) const;
    // "%Y-%m-%dT%H:%M:%S.%sZ"
    FString ToIso8601() const;
    // "Mon, 02 Jan 2006 15:04:05 GMT"
    FString ToHttpDate() const;

    // Reads "YYYY.MM.DD-HH.MM.SS" with an optional ":mmm" (or ".mmm") of milliseconds, the form ToString
    // writes; false leaves Out unchanged.
    static bool Parse(const FString& Text, FDateTime& OutDateTime);
    // Reads "YYYY-MM-DD" optionally followed by "THH:MM[:SS[.fraction]]" and a zone ("Z" or +hh[:mm] /
    // -hh[:mm]); the result is in UTC. False leaves Out unchanged.
    static bool ParseIso8601(const TCHAR* Text, FDateTime& OutDateTime);
    static bool ParseIso8601(const FString& Text, FDateTime& OutDateTime) { return ParseIso8601(*Text, OutDateTime); }

    constexpr FDateTime operator+(FTimespan Span) const { return FDateTime(Ticks + Span.GetTicks()); }
    constexpr FDateTime operator-(FTimespan Span) const { return FDateTime(Ticks - Span.GetTicks()); }
    constexpr FTimespan operator-(FDateTime Other) const { return FTimespan(Ticks - Other.Ticks); }
    FDateTime& operator+=(FTimespan Span) { Ticks += Span.GetTicks(); return *this; }
    FDateTime& operator-=(FTimespan Span) { Ticks -= Span.GetTicks(); return *this; }
    constexpr auto operator<=>(const FDateTime&) const = default;
    constexpr bool operator==(const FDateTime&) const = default;

    friend uint32 GetTypeHash(const FDateTime& D) { return static_cast<uint32>(D.Ticks) + static_cast<uint32>(D.Ticks >> 32) * 23; }

    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr int64 UnixEpochTicks = 621355968000000000LL;

private:
    int64 Ticks = 0;
};

inline FString LexToString(const FDateTime& Value) { return Value.ToString(); }
inline FString LexToString(const FTimespan& Value) { return Value.ToString(); }
