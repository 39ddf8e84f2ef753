/*
 * Converts between calendar dates, clock times, durations and text, all on a 64-bit count of 100
 * ns ticks, which for dates starts at 0001-01-01. DaysFromCivil and CivilFromDays are inverses and
 * carry the calendar arithmetic. The formatting methods walk a pattern of '%' codes, and the
 * parsers move a pointer through the text and write their result only once the whole input is
 * accepted. Ticks carry no time zone, so the caller must know whether a value is UTC or local.
 */
#include "Misc/DateTime.h"
#include "Misc/CString.h"

#include <cmath>
#include <ctime>
#include <string>

namespace
{
// Index 0 is Monday. FDateTime::ToString uses GetDayOfWeek as the index, so the two orders must
// agree.
constexpr const char* DayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr const char* DayAbbrev[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
constexpr const char* MonthAbbrev[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days from 0001-01-01 to the given date of the proleptic Gregorian calendar.
int64 DaysFromCivil(int64 Y, int64 M, int64 D)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end. For 0001-01-01, Y becomes 0 and DayOfYear 306, and 306 - 719468 +
    // 719162 gives day 0.
    Y -= M <= 2;
    // Subtracting 399 makes the truncating division round down for negative years, which keeps
    // YearOfEra within 0 to 399.
    const int64 Era = (Y >= 0 ? Y : Y - 399) / 400;
    const int64 YearOfEra = Y - Era * 400;
    // With months counted from March, (153 * month + 2) / 5 is the number of days before the
    // month: 0, 31 and 61 for March, April and May.
    const int64 DayOfYear = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const int64 DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    const int64 DaysSince1970 = Era * 146097 + DayOfEra - 719468;
    return DaysSince1970 + 719162;
}

void CivilFromDays(int64 Days, int32& OutY, int32& OutM, int32& OutD)
{
    // Day 0 becomes 306, since the 400-year eras begin on 1 March of year 0.
    const int64 Z = Days - 719162 + 719468;
    const int64 Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const int64 DayOfEra = Z - Era * 146097;
    // The corrections remove leap days before dividing. Day 1460 is the leap day that closes year
    // 3 of the era: 1460 / 365 would give 4, but (1460 - 1) / 365 gives 3.
    const int64 YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const int64 Y = YearOfEra + Era * 400;
    const int64 DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    // Inverts the month formula, with 0 for March and 10 for January. Day 306 gives 1532 / 153 =
    // 10, hence day 1 of month 1, and the year is raised by one below.
    const int64 MP = (5 * DayOfYear + 2) / 153;
    const int64 D = DayOfYear - (153 * MP + 2) / 5 + 1;
    const int64 M = MP + (MP < 10 ? 3 : -9);
    OutY = static_cast<int32>(Y + (M <= 2));
    OutM = static_cast<int32>(M);
    OutD = static_cast<int32>(D);
}

// Reads exactly Count digits at P (advancing it); false when a character is not a digit.
bool ReadDigits(const TCHAR*& P, int32 Count, int32& Out)
{
    // P moves only on success. The loop stops at the first character that is not a digit, so
    // nothing behind the terminator is read.
    Out = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        if (!FChar::IsDigit(P[I])) return false;
        Out = Out * 10 + (P[I] - '0');
    }
    P += Count;
    return true;
}

// Reads one or more digits (at most 9) at P.
bool ReadNumber(const TCHAR*& P, int32& Out, int32* OutDigits = nullptr)
{
    int32 Digits = 0;
    Out = 0;
    while (FChar::IsDigit(*P))
    {
        // Nine digits fit an int32, while a tenth could overflow it. Leading zeros count towards
        // the nine.
        if (++Digits > 9) return false;
        Out = Out * 10 + (*P++ - '0');
    }
    if (OutDigits) *OutDigits = Digits;
    return Digits > 0;
}

// The sign does not count towards MinDigits: -5 with two digits becomes "-05".
void AppendNumber(std::string& Out, int64 Value, int32 MinDigits)
{
    std::string Digits = std::to_string(Value < 0 ? -Value : Value);
    if (Value < 0) Out += '-';
    if (static_cast<int32>(Digits.size()) < MinDigits) Out.append(static_cast<size_t>(MinDigits) - Digits.size(), '0');
    Out += Digits;
}

// Rounds to the nearest tick with halves going up: 2.5 gives 3 and -2.5 gives -2.
int64 FloorToTicks(double Value) { return static_cast<int64>(std::floor(Value + 0.5)); }
}

// FTimespan

FTimespan::FTimespan(int32 Hours, int32 Minutes, int32 Seconds) : FTimespan(0, Hours, Minutes, Seconds, 0) {}

FTimespan::FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds) : FTimespan(Days, Hours, Minutes, Seconds, 0) {}

// Each part is widened to int64 before multiplying, because the ticks of a single day exceed an
// int32. Parts are not range-checked, so 90 minutes count as an hour and a half. Nanoseconds short
// of a full tick are dropped: 250 gives 2 ticks.
FTimespan::FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds, int32 FractionNano)
    : Ticks(int64(Days) * ETimespan::TicksPerDay + int64(Hours) * ETimespan::TicksPerHour +
            int64(Minutes) * ETimespan::TicksPerMinute + int64(Seconds) * ETimespan::TicksPerSecond +
            int64(FractionNano) / ETimespan::NanosecondsPerTick)
{
}

FTimespan FTimespan::FromDays(double Days) { return FTimespan(FloorToTicks(Days * double(ETimespan::TicksPerDay))); }
FTimespan FTimespan::FromHours(double Hours) { return FTimespan(FloorToTicks(Hours * double(ETimespan::TicksPerHour))); }
FTimespan FTimespan::FromMinutes(double Minutes) { return FTimespan(FloorToTicks(Minutes * double(ETimespan::TicksPerMinute))); }
FTimespan FTimespan::FromSeconds(double Seconds) { return FTimespan(FloorToTicks(Seconds * double(ETimespan::TicksPerSecond))); }
FTimespan FTimespan::FromMilliseconds(double Ms) { return FTimespan(FloorToTicks(Ms * double(ETimespan::TicksPerMillisecond))); }
FTimespan FTimespan::FromMicroseconds(double Us) { return FTimespan(FloorToTicks(Us * double(ETimespan::TicksPerMicrosecond))); }

FTimespan FTimespan::operator*(double Scalar) const { return FTimespan(FloorToTicks(double(Ticks) * Scalar)); }
FTimespan FTimespan::operator/(double Scalar) const { return FTimespan(FloorToTicks(double(Ticks) / Scalar)); }

FString FTimespan::ToString() const { return ToString(GetDays() == 0 ? "%h:%m:%s.%f" : "%d.%h:%m:%s.%f"); }

FString FTimespan::ToString(const TCHAR* Format) const
{
    std::string Out;
    // The sign is written once and the parts are taken from the absolute value, so no part brings
    // a minus of its own. Zero gets a '+'.
    Out += Ticks < 0 ? '-' : '+';
    const FTimespan Abs = GetDuration();
    for (const TCHAR* P = Format ? Format : ""; *P; ++P)
    {
        // A '%' at the very end is copied as it stands, which also keeps the ++P below from
        // landing on the terminator.
        if (*P != '%' || P[1] == '\0')
        {
            Out += *P;
            continue;
        }
        switch (*++P)
        {
        case 'd': AppendNumber(Out, Abs.GetDays(), 1); break;
        case 'D': AppendNumber(Out, Abs.GetDays(), 8); break;
        case 'h': AppendNumber(Out, Abs.GetHours(), 2); break;
        case 'm': AppendNumber(Out, Abs.GetMinutes(), 2); break;
        case 's': AppendNumber(Out, Abs.GetSeconds(), 2); break;
        case 'f': AppendNumber(Out, Abs.GetFractionMilli(), 3); break;
        case 'u': AppendNumber(Out, Abs.GetFractionMicro(), 6); break;
        case 'n': AppendNumber(Out, Abs.GetFractionNano(), 9); break;
        // An unknown code loses its '%', so "%%" prints a single '%'.
        default: Out += *P;
        }
    }
    return FString(std::move(Out));
}

// Accepts [sign][days.]hours:minutes[:seconds[.fraction]]. "1.02:03:04.5" is 1 day, 2 hours, 3
// minutes and 4.5 seconds. On failure OutTimespan keeps its old value.
bool FTimespan::Parse(const FString& Text, FTimespan& OutTimespan)
{
    const FString Trimmed = Text.TrimStartAndEnd();
    const TCHAR* P = *Trimmed;
    bool bNegative = false;
    if (*P == '+' || *P == '-') bNegative = *P++ == '-';
    int32 First = 0;
    if (!ReadNumber(P, First)) return false;
    int32 Days = 0, Hours = 0, Minutes = 0, Seconds = 0, Fraction = 0, FractionDigits = 0;
    if (*P == '.')
    {
        ++P;
        Days = First;
        if (!ReadNumber(P, Hours)) return false;
    }
    else Hours = First;
    if (*P++ != ':' || !ReadNumber(P, Minutes)) return false;
    if (*P == ':')
    {
        ++P;
        if (!ReadNumber(P, Seconds)) return false;
        if (*P == '.')
        {
            ++P;
            if (!ReadNumber(P, Fraction, &FractionDigits)) return false;
        }
    }
    if (*P != '\0' || Hours > 23 || Minutes > 59 || Seconds > 59) return false;
    // Brings the fraction to seven digits, the resolution of a tick: ".5" becomes 5000000, and the
    // nine digits of ".123456789" are cut to 1234567.
    int64 FractionTicks = Fraction;
    for (int32 I = FractionDigits; I < 7; ++I) FractionTicks *= 10;
    for (int32 I = 7; I < FractionDigits; ++I) FractionTicks /= 10;
    const int64 Total = int64(Days) * ETimespan::TicksPerDay + int64(Hours) * ETimespan::TicksPerHour +
                        int64(Minutes) * ETimespan::TicksPerMinute + int64(Seconds) * ETimespan::TicksPerSecond + FractionTicks;
    OutTimespan = FTimespan(bNegative ? -Total : Total);
    return true;
}

// FDateTime

FDateTime::FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
    // Invalid parts leave the constructor before Ticks is computed and report nothing, so the
    // parsers call Validate themselves to be able to return false.
    if (!Validate(Year, Month, Day, Hour, Minute, Second, Millisecond)) return;
    Ticks = DaysFromCivil(Year, Month, Day) * ETimespan::TicksPerDay + int64(Hour) * ETimespan::TicksPerHour +
            int64(Minute) * ETimespan::TicksPerMinute + int64(Second) * ETimespan::TicksPerSecond +
            int64(Millisecond) * ETimespan::TicksPerMillisecond;
}

FDateTime FDateTime::UtcNow()
{
    struct timespec Now{};
    clock_gettime(CLOCK_REALTIME, &Now);
    // Dividing nanoseconds by 100 gives ticks.
    return FDateTime(UnixEpochTicks + int64(Now.tv_sec) * ETimespan::TicksPerSecond + int64(Now.tv_nsec) / 100);
}

FDateTime FDateTime::Now()
{
    struct timespec Now{};
    clock_gettime(CLOCK_REALTIME, &Now);
    struct tm Local{};
    const time_t Seconds = Now.tv_sec;
    localtime_r(&Seconds, &Local);
    // The offset in seconds east of UTC at this very moment, summer time included. At UTC+2 it
    // adds 7200.
    const int64 Offset = static_cast<int64>(Local.tm_gmtoff);
    return FDateTime(UnixEpochTicks + (int64(Now.tv_sec) + Offset) * ETimespan::TicksPerSecond + int64(Now.tv_nsec) / 100);
}

FDateTime FDateTime::Today() { return Now().GetDate(); }

int32 FDateTime::DaysInMonth(int32 Year, int32 Month)
{
    static constexpr int32 Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The check keeps the index within the table, and 0 leaves no valid day for such a month.
    if (Month < 1 || Month > 12) return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

bool FDateTime::Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
    // February 29 passes only in a leap year, and a leap second written as 60 is refused.
    return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month) &&
           Hour >= 0 && Hour <= 23 && Minute >= 0 && Minute <= 59 && Second >= 0 && Second <= 59 && Millisecond >= 0 &&
           Millisecond <= 999;
}

FDateTime FDateTime::FromJulianDay(double JulianDay)
{
    // 1721425.5 is the Julian day of 0001-01-01 at midnight, so 2440587.5 gives 719162 days, the
    // Unix epoch. A double cannot hold each tick at this size, so the last digits are approximate.
    return FDateTime(static_cast<int64>((JulianDay - 1721425.5) * double(ETimespan::TicksPerDay)));
}

void FDateTime::GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const
{
    CivilFromDays(Ticks / ETimespan::TicksPerDay, OutYear, OutMonth, OutDay);
}

int32 FDateTime::GetYear() const { int32 Y, M, D; GetDate(Y, M, D); return Y; }
int32 FDateTime::GetMonth() const { int32 Y, M, D; GetDate(Y, M, D); return M; }
int32 FDateTime::GetDay() const { int32 Y, M, D; GetDate(Y, M, D); return D; }

int32 FDateTime::GetDayOfYear() const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    // Adding 1 makes January 1 day 1. For 1 March 2024 the result is 31 + 29 + 1 = 61.
    return static_cast<int32>(Ticks / ETimespan::TicksPerDay - DaysFromCivil(Y, 1, 1)) + 1;
}

int64 FDateTime::ToUnixTimestamp() const
{
    const int64 Delta = Ticks - UnixEpochTicks;
    int64 Seconds = Delta / ETimespan::TicksPerSecond;
    // Rounds down before 1970. Half a second before the epoch the division gives 0 with a negative
    // remainder, so the result is -1.
    if (Delta % ETimespan::TicksPerSecond < 0) --Seconds;
    return Seconds;
}

FString FDateTime::ToString() const { return ToString("%Y.%m.%d-%H.%M.%S"); }

FString FDateTime::ToString(const TCHAR* Format) const
{
    std::string Out;
    int32 Y, M, D;
    GetDate(Y, M, D);
    const int32 Weekday = static_cast<int32>(GetDayOfWeek());
    for (const TCHAR* P = Format ? Format : ""; *P; ++P)
    {
        if (*P != '%' || P[1] == '\0')
        {
            Out += *P;
            continue;
        }
        switch (*++P)
        {
        case 'a': Out += DayAbbrev[Weekday]; break;
        case 'A': Out += DayNames[Weekday]; break;
        // Turns the Monday-based index into a Sunday-based one: Sunday goes from 6 to 0, Monday
        // from 0 to 1.
        case 'w': AppendNumber(Out, (Weekday + 1) % 7, 1); break;
        case 'y': AppendNumber(Out, Y % 100, 2); break;
        case 'Y': AppendNumber(Out, Y, 4); break;
        case 'b': Out += MonthAbbrev[M - 1]; break;
        case 'B': Out += MonthNames[M - 1]; break;
        case 'm': AppendNumber(Out, M, 2); break;
        case 'd': AppendNumber(Out, D, 2); break;
        case 'e': AppendNumber(Out, D, 1); break;
        case 'l': AppendNumber(Out, GetHour12(), 1); break;
        case 'I': AppendNumber(Out, GetHour12(), 2); break;
        case 'H': AppendNumber(Out, GetHour(), 2); break;
        case 'M': AppendNumber(Out, GetMinute(), 2); break;
        case 'S': AppendNumber(Out, GetSecond(), 2); break;
        case 'p': Out += IsMorning() ? "AM" : "PM"; break;
        // Lower-case 's' means milliseconds here and upper-case 'S' seconds, unlike in strftime.
        case 's': AppendNumber(Out, GetMillisecond(), 3); break;
        case 'j': AppendNumber(Out, GetDayOfYear(), 3); break;
        default: Out += *P;
        }
    }
    return FString(std::move(Out));
}

// The 'Z' is literal text and nothing is converted, so the value must already be UTC. The same
// holds for "GMT" in ToHttpDate.
FString FDateTime::ToIso8601() const { return ToString("%Y-%m-%dT%H:%M:%S.%sZ"); }

FString FDateTime::ToHttpDate() const { return ToString("%a, %d %b %Y %H:%M:%S GMT"); }

// Numbers may be shorter than the pattern suggests, so "2024.1.5-3.4.5" is accepted. Surrounding
// white space is not.
bool FDateTime::Parse(const FString& Text, FDateTime& OutDateTime)
{
    // YYYY.MM.DD-HH.MM.SS[:mmm]
    const TCHAR* P = *Text;
    int32 Parts[7] = {0, 0, 0, 0, 0, 0, 0};
    static constexpr char Separators[] = {'.', '.', '-', '.', '.'};
    for (int32 I = 0; I < 6; ++I)
    {
        if (!ReadNumber(P, Parts[I])) return false;
        if (I < 5 && *P++ != Separators[I]) return false;
    }
    if (*P == ':' || *P == '.')
    {
        ++P;
        int32 Digits = 0;
        if (!ReadNumber(P, Parts[6], &Digits) || Digits > 3) return false;
        // The digits are a decimal fraction, so ":5" means 500 milliseconds.
        for (; Digits < 3; ++Digits) Parts[6] *= 10;
    }
    if (*P != '\0') return false;
    if (!Validate(Parts[0], Parts[1], Parts[2], Parts[3], Parts[4], Parts[5], Parts[6])) return false;
    OutDateTime = FDateTime(Parts[0], Parts[1], Parts[2], Parts[3], Parts[4], Parts[5], Parts[6]);
    return true;
}

// Takes a date alone or a date with a time, fraction and zone. Without a zone the time is taken as
// UTC. Fields have a fixed width, unlike in Parse.
bool FDateTime::ParseIso8601(const TCHAR* Text, FDateTime& OutDateTime)
{
    if (!Text) return false;
    const TCHAR* P = Text;
    int32 Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    int64 FractionTicks = 0;
    int64 OffsetMinutes = 0;
    // Each || stops at the first mismatch, so a short text fails before anything behind its
    // terminator is read.
    if (!ReadDigits(P, 4, Year) || *P++ != '-' || !ReadDigits(P, 2, Month) || *P++ != '-' || !ReadDigits(P, 2, Day))
        return false;
    if (*P == 'T' || *P == 't' || *P == ' ')
    {
        ++P;
        if (!ReadDigits(P, 2, Hour) || *P++ != ':' || !ReadDigits(P, 2, Minute)) return false;
        if (*P == ':')
        {
            ++P;
            if (!ReadDigits(P, 2, Second)) return false;
            if (*P == '.' || *P == ',')
            {
                ++P;
                int32 Digits = 0;
                int64 Scale = ETimespan::TicksPerSecond;
                while (FChar::IsDigit(*P))
                {
                    // The first digit is worth 1000000 ticks and the seventh 1. After that Scale
                    // is 0, so further digits are accepted but add nothing.
                    Scale /= 10;
                    FractionTicks += (*P - '0') * Scale;
                    ++P;
                    ++Digits;
                }
                if (Digits == 0) return false;
            }
        }
        if (*P == 'Z' || *P == 'z') ++P;
        else if (*P == '+' || *P == '-')
        {
            const bool bNegative = *P++ == '-';
            int32 OffHours = 0, OffMinutes = 0;
            if (!ReadDigits(P, 2, OffHours)) return false;
            // The colon and the minutes are optional: "+05:30", "+0530" and "+05" are all read.
            if (*P == ':') ++P;
            if (FChar::IsDigit(*P) && !ReadDigits(P, 2, OffMinutes)) return false;
            if (OffHours > 23 || OffMinutes > 59) return false;
            OffsetMinutes = (bNegative ? -1 : 1) * (OffHours * 60 + OffMinutes);
        }
    }
    if (*P != '\0') return false;
    if (!Validate(Year, Month, Day, Hour, Minute, Second, 0)) return false;
    const FDateTime Local(Year, Month, Day, Hour, Minute, Second, 0);
    // Local time is UTC plus the offset, so the offset is subtracted: 2024-01-01T01:30+02:00
    // becomes 23:30 on 2023-12-31.
    OutDateTime = FDateTime(Local.GetTicks() + FractionTicks - OffsetMinutes * ETimespan::TicksPerMinute);
    return true;
}
