/*
 * Pins down the arithmetic, text forms and parsing of FDateTime and FTimespan. Both count ticks of
 * 100 nanoseconds, 10,000,000 to a second, with dates counted from 1 January of year 1, so most
 * expectations come down to comparing tick counts. Text cases run in both directions: values are
 * formatted to exact strings, and strings are parsed back, including malformed ones that must be
 * refused.
 */
#include "CoreMinimal.h"
#include "Misc/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>


TEST(FDateTime, TicksCountFromTheFirstYear)
{
    EXPECT_EQ(FDateTime(1, 1, 1).GetTicks(), 0);
    EXPECT_EQ(FDateTime(1970, 1, 1).GetTicks(), FDateTime::UnixEpochTicks);
    EXPECT_EQ(FDateTime(1, 1, 2).GetTicks(), ETimespan::TicksPerDay);
    // 2000 divides by 400 and is a leap year, so 29 February lies between the dates. 1900 divides
    // by 100 but not by 400, so it has none.
    EXPECT_EQ(FDateTime(2000, 3, 1) - FDateTime(2000, 2, 28), FTimespan::FromDays(2)); // leap day
    EXPECT_EQ(FDateTime(1900, 3, 1) - FDateTime(1900, 2, 28), FTimespan::FromDays(1)); // no leap day
    // A millisecond is 10,000 ticks, so 9999 more ticks reach the last one before year 10000.
    EXPECT_EQ(FDateTime::MaxValue(), FDateTime(9999, 12, 31, 23, 59, 59, 999) + FTimespan(9999));
}

TEST(FDateTime, PartsOfADate)
{
    const FDateTime D(2026, 12, 18, 7, 45, 12, 345);
    int32 Y = 0, M = 0, Day = 0;
    D.GetDate(Y, M, Day);
    EXPECT_EQ(Y, 2026);
    EXPECT_EQ(M, 12);
    EXPECT_EQ(Day, 18);
    EXPECT_EQ(D.GetYear(), 2026);
    EXPECT_EQ(D.GetMonthOfYear(), EMonthOfYear::December);
    EXPECT_EQ(D.GetHour(), 7);
    EXPECT_EQ(D.GetHour12(), 7);
    EXPECT_EQ(D.GetMinute(), 45);
    EXPECT_EQ(D.GetSecond(), 12);
    EXPECT_EQ(D.GetMillisecond(), 345);
    EXPECT_EQ(D.GetDayOfWeek(), EDayOfWeek::Friday);
    EXPECT_EQ(D.GetDayOfYear(), 352);
    EXPECT_TRUE(D.IsMorning());
    EXPECT_EQ(D.GetDate(), FDateTime(2026, 12, 18));
    // The fifth timespan argument is in nanoseconds: 345,000,000 of them are the 345 milliseconds
    // given to the date.
    EXPECT_EQ(D.GetTimeOfDay(), FTimespan(0, 7, 45, 12, 345000000));
    // Midnight is hour 0 on the 24-hour clock but reads as 12 on the 12-hour one.
    EXPECT_EQ(FDateTime(2024, 1, 1, 0, 0).GetHour12(), 12);
    EXPECT_EQ(FDateTime(2024, 12, 31).GetDayOfYear(), 366);
    EXPECT_EQ(FDateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(FDateTime::DaysInMonth(2023, 2), 28);
    // A month outside 1 to 12 has 0 days.
    EXPECT_EQ(FDateTime::DaysInMonth(2023, 13), 0);
    EXPECT_TRUE(FDateTime::IsLeapYear(2000));
    EXPECT_FALSE(FDateTime::IsLeapYear(2100));
}

TEST(FDateTime, InvalidPartsGiveZeroTicks)
{
    // Zero ticks is also the valid date 1 January of year 1, so the tick count alone cannot reveal
    // bad input; Validate can.
    EXPECT_EQ(FDateTime(2023, 2, 29).GetTicks(), 0);
    // Hour 24 is refused, not carried into the next day.
    EXPECT_EQ(FDateTime(2023, 1, 1, 24).GetTicks(), 0);
    EXPECT_EQ(FDateTime(0, 1, 1).GetTicks(), 0);
    EXPECT_EQ(FDateTime(10000, 1, 1).GetTicks(), 0);
    EXPECT_FALSE(FDateTime::Validate(2023, 4, 31, 0, 0, 0, 0));
    EXPECT_TRUE(FDateTime::Validate(2024, 2, 29, 23, 59, 59, 999));
}

TEST(FDateTime, FormatsText)
{
    const FDateTime D(2026, 12, 18, 7, 45, 12, 5);
    EXPECT_STREQ(*D.ToString(), "2026.12.18-07.45.12");
    EXPECT_STREQ(*D.ToString("%Y%m%d-%H%M%S"), "20261218-074512");
    // In a date format %s is the milliseconds, padded to three digits, so 5 becomes 005; %S is the
    // seconds.
    EXPECT_STREQ(*D.ToString("%Y.%m.%d-%H.%M.%S:%s"), "2026.12.18-07.45.12:005");
    EXPECT_STREQ(*D.ToIso8601(), "2026-12-18T07:45:12.005Z");
    EXPECT_STREQ(*D.ToString("%a %A %b %B %e %w %j %y"), "Fri Friday Dec December 18 5 352 26");
    EXPECT_STREQ(*FDateTime(2026, 1, 4, 15, 0).ToString("%l %I %p %w"), "3 03 PM 0");
    // An unknown specifier loses its percent sign and keeps its letter, while a lone percent at
    // the end of the text is kept.
    EXPECT_STREQ(*D.ToString("100%% %q"), "100% q");
    EXPECT_STREQ(*D.ToString("trailing %"), "trailing %");
    EXPECT_STREQ(*FDateTime(1994, 11, 6, 8, 49, 37).ToHttpDate(), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_STREQ(*FDateTime(5, 1, 1).ToString("%Y"), "0005");
}

TEST(FDateTime, ParsesItsOwnForms)
{
    FDateTime Out;
    EXPECT_TRUE(FDateTime::Parse("2026.12.18-07.45.12", Out));
    EXPECT_EQ(Out, FDateTime(2026, 12, 18, 7, 45, 12));
    EXPECT_TRUE(FDateTime::Parse("2026.12.18-07.45.12:345", Out));
    EXPECT_EQ(Out.GetMillisecond(), 345);
    // After a dot the digits are a decimal fraction, so .5 is half a second, or 500 milliseconds.
    EXPECT_TRUE(FDateTime::Parse("2026.12.18-07.45.12.5", Out));
    EXPECT_EQ(Out.GetMillisecond(), 500);
    // Holds the last good result, 07:45:12.500, to show that a failed parse leaves the output
    // untouched.
    const FDateTime Before = Out;
    // These cover a missing time, a month and a day out of range, trailing text, wrong separators
    // and a fourth digit after the colon.
    const char* Bad[] = {"", "2026.12.18", "2026.13.01-00.00.00", "2026.02.30-00.00.00", "2026.12.18-07.45.12x",
                         "2026-12-18-07-45-12", "2026.12.18-07.45.12:1234", "garbage"};
    for (const char* Text : Bad)
    {
        EXPECT_FALSE(FDateTime::Parse(Text, Out)) << Text;
        EXPECT_EQ(Out, Before) << Text;
    }
    const FDateTime Now = FDateTime::UtcNow();
    FDateTime Round;
    ASSERT_TRUE(FDateTime::Parse(Now.ToString("%Y.%m.%d-%H.%M.%S:%s"), Round));
    // The text carries nothing finer than milliseconds, so both sides are cut to whole
    // milliseconds before they are compared.
    EXPECT_EQ(Round.GetTicks() / ETimespan::TicksPerMillisecond, Now.GetTicks() / ETimespan::TicksPerMillisecond);
}

TEST(FDateTime, ParsesIso8601IntoUtc)
{
    struct FCase { const char* Text; FDateTime Want; };
    // The zone offset is subtracted to reach UTC: 07:45:12+02:00 becomes 05:45:12, and 23:30 at
    // -0130 becomes 01:00 on the next day.
    const FCase Cases[] = {
        {"2026-12-18", FDateTime(2026, 12, 18)},
        {"2026-12-18T07:45", FDateTime(2026, 12, 18, 7, 45)},
        {"2026-12-18T07:45:12Z", FDateTime(2026, 12, 18, 7, 45, 12)},
        {"2026-12-18T07:45:12.250Z", FDateTime(2026, 12, 18, 7, 45, 12, 250)},
        {"2026-12-18T07:45:12+02:00", FDateTime(2026, 12, 18, 5, 45, 12)},
        {"2026-12-18T23:30:00-0130", FDateTime(2026, 12, 19, 1, 0, 0)},
    };
    for (const FCase& C : Cases)
    {
        FDateTime Out;
        EXPECT_TRUE(FDateTime::ParseIso8601(C.Text, Out)) << C.Text;
        EXPECT_EQ(Out, C.Want) << C.Text;
    }
    FDateTime Out;
    EXPECT_TRUE(FDateTime::ParseIso8601("2026-12-18T07:45:12.1234567Z", Out));
    // Seven fraction digits match the tick exactly, so none of them is lost.
    EXPECT_EQ(Out.GetTicks() % ETimespan::TicksPerSecond, 1234567);
    const char* Bad[] = {"", "2026-1-18", "2026-12-18T7:45", "2026-12-18T07:45:12.Z", "2026-02-30", "2026-12-18T07:45:12+25:00",
                         "2026-12-18 junk", nullptr};
    // The list ends with a null pointer, so the failure message substitutes a word for it instead
    // of streaming it.
    for (const char* Text : Bad) EXPECT_FALSE(FDateTime::ParseIso8601(Text, Out)) << (Text ? Text : "null");
    const FDateTime D(2021, 6, 30, 12, 0, 1, 999);
    ASSERT_TRUE(FDateTime::ParseIso8601(D.ToIso8601(), Out));
    EXPECT_EQ(Out, D);
}

TEST(FDateTime, UnixTimestampsAndClocks)
{
    EXPECT_EQ(FDateTime::FromUnixTimestamp(0), FDateTime(1970, 1, 1));
    EXPECT_EQ(FDateTime::FromUnixTimestamp(1700000000), FDateTime(2023, 11, 14, 22, 13, 20));
    EXPECT_EQ(FDateTime(2023, 11, 14, 22, 13, 20, 999).ToUnixTimestamp(), 1700000000);
    // Half a second before the epoch rounds down to -1. Cutting toward zero would give 0, the same
    // as the epoch itself.
    EXPECT_EQ(FDateTime(1969, 12, 31, 23, 59, 59, 500).ToUnixTimestamp(), -1);

    // Bracketed by the same clock: time() reads a coarse clock that can lag a second behind at a
    // second's turn.
    const auto WallSeconds = [] {
        return static_cast<int64>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    };
    // The order of the three reads matters: the tested value must fall between the two readings
    // around it, even if a second turns over meanwhile.
    const int64 Before = WallSeconds();
    const int64 Utc = FDateTime::UtcNow().ToUnixTimestamp();
    const int64 After = WallSeconds();
    EXPECT_GE(Utc, Before);
    EXPECT_LE(Utc, After);
    // Local time differs from UTC by the zone's offset: at most 14 hours.
    const FTimespan Offset = FDateTime::Now() - FDateTime::UtcNow();
    // The extra 0.01 hour, 36 seconds, allows for the time that passes between the two clock
    // reads.
    EXPECT_LE(Offset.GetDuration(), FTimespan::FromHours(14.01));
    EXPECT_EQ(FDateTime::Today(), FDateTime::Now().GetDate());
}

TEST(FTimespan, PartsAndTotals)
{
    // Arguments are days, hours, minutes, seconds and nanoseconds, so 5,000,000 is 5 milliseconds.
    const FTimespan T(1, 2, 3, 4, 5000000);
    EXPECT_EQ(T.GetDays(), 1);
    EXPECT_EQ(T.GetHours(), 2);
    EXPECT_EQ(T.GetMinutes(), 3);
    EXPECT_EQ(T.GetSeconds(), 4);
    EXPECT_EQ(T.GetFractionMilli(), 5);
    EXPECT_DOUBLE_EQ(FTimespan::FromMinutes(90).GetTotalHours(), 1.5);
    EXPECT_EQ(FTimespan::FromSeconds(1.5).GetTicks(), 15000000);
    // 0.00005 milliseconds is 50 nanoseconds, half a tick, and rounds up to 1.
    EXPECT_EQ(FTimespan::FromMilliseconds(0.00005).GetTicks(), 1); // rounds to the nearest tick
    // Each part of a negative span carries the sign; GetDuration drops it.
    EXPECT_EQ((-T).GetHours(), -2);
    EXPECT_EQ((-T).GetDuration(), T);
    EXPECT_EQ(FTimespan::FromHours(1) * 2.5, FTimespan(2, 30, 0));
    EXPECT_EQ(FTimespan::FromHours(3) / 2.0, FTimespan(1, 30, 0));
    EXPECT_TRUE(FTimespan::FromSeconds(1) < FTimespan::FromSeconds(2));
    FDateTime D(2020, 1, 31);
    D += FTimespan::FromDays(1);
    EXPECT_EQ(D, FDateTime(2020, 2, 1));
}

TEST(FTimespan, TextFormsRoundTrip)
{
    // The default form writes a sign even for positive spans, and puts the days in front only when
    // there are some, as in the next case.
    EXPECT_STREQ(*FTimespan(0, 1, 2, 3, 4000000).ToString(), "+01:02:03.004");
    EXPECT_STREQ(*FTimespan(2, 1, 2, 3).ToString(), "+2.01:02:03.000");
    EXPECT_STREQ(*(-FTimespan(0, 0, 0, 5)).ToString(), "-00:00:05.000");
    // In a timespan format %s is the seconds, unlike in a date format, and %u is the fraction in
    // six digits.
    EXPECT_STREQ(*FTimespan::FromSeconds(1.5).ToString("%m:%s.%u"), "+00:01.500000");
    struct FCase { const char* Text; FTimespan Want; };
    // The sign, days and fraction are optional, and two fields are read as hours and minutes, so
    // 10:30 is ten and a half hours.
    const FCase Cases[] = {
        {"01:02:03.004", FTimespan(0, 1, 2, 3, 4000000)},
        {"+2.01:02:03", FTimespan(2, 1, 2, 3)},
        {"-00:00:05.000", -FTimespan(0, 0, 0, 5)},
        {"10:30", FTimespan(10, 30, 0)},
        {"00:00:00.1234567", FTimespan(1234567)},
    };
    for (const FCase& C : Cases)
    {
        FTimespan Out;
        EXPECT_TRUE(FTimespan::Parse(C.Text, Out)) << C.Text;
        EXPECT_EQ(Out, C.Want) << C.Text;
    }
    // Starts at a recognisable nonzero value, so a failed parse that wrote or cleared the output
    // would show.
    FTimespan Out(77);
    // Hour 24 and minute 60 are refused, not carried over; a single field, a fourth
    // colon-separated field and a dot without digits fail too.
    const char* Bad[] = {"", "12", "24:00:00", "01:60:00", "1:2:3:4", "a:b", "01:02:03."};
    for (const char* Text : Bad)
    {
        EXPECT_FALSE(FTimespan::Parse(Text, Out)) << Text;
        EXPECT_EQ(Out.GetTicks(), 77) << Text;
    }
}
