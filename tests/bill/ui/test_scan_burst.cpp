// Telling a scanner's burst from a person's typing by the time between the keys.
#include <gtest/gtest.h>

#include "platform/widgets/scan_burst.h"

using namespace tovra;

namespace {

// One key: a character, Enter ('\n'), another key ('\t') or a pause with no key ('\0'), at a time.
struct Key {
    char c;
    qint64 atMs;
};
struct Case {
    const char* name;
    std::vector<Key> keys;
    QString scanned;  // what the last key reported as a scan
    QString typed;  // everything replayed as typing, in order, over all keys
    bool heldAtEnd;
    qint64 maxGap = ScanBurst::kDefaultMaxGapMs;  // the window's SCAN_GAP_MS
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct ScanBurstTiming : ::testing::TestWithParam<Case> { };

TEST_P(ScanBurstTiming, TellsAScanFromTyping)
{
    const Case& c = GetParam();
    ScanBurst burst;
    burst.setMaxGap(c.maxGap);
    QString typed;
    QString scanned;
    for (const Key& k : c.keys) {
        ScanBurst::Verdict v;
        if (k.c == '\n')
            v = burst.enter(k.atMs);
        else if (k.c == '\t')
            v = burst.other();
        else if (k.c == '\0')
            v = burst.expire(k.atMs);
        else
            v = burst.character(QLatin1Char(k.c), k.atMs);
        typed += v.replay;
        scanned = v.scan;
        EXPECT_EQ(v.held, k.c != '\n' && k.c != '\t' && k.c != '\0') << k.c;
    }
    EXPECT_EQ(scanned, c.scanned);
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(burst.holding(), c.heldAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    ScanBurst, ScanBurstTiming,
    ::testing::Values(
        Case{"AScannersBurst", {{'4', 0}, {'7', 3}, {'1', 6}, {'2', 9}, {'0', 12}, {'\n', 15}}, "47120", "", false},
        Case{"ExactlyAtTheGapStillAScan", {{'1', 0}, {'2', 30}, {'3', 60}, {'4', 90}, {'\n', 120}}, "1234", "", false},
        Case{"OneMillisecondOverTheGapIsTyping",
             {{'1', 0}, {'2', 31}, {'3', 62}, {'4', 93}, {'\n', 124}},
             "",
             "1234",
             false},
        Case{"TooShortForACode", {{'1', 0}, {'2', 3}, {'3', 6}, {'\n', 9}}, "", "123", false},
        Case{"APersonsQuantity", {{'1', 0}, {'2', 150}, {'\n', 300}}, "", "12", false},
        Case{"APersonsQuantityThenAScan",
             {{'5', 0}, {'8', 5}, {'8', 10}, {'8', 15}, {'8', 20}, {'\n', 25}},
             "58888",
             "",
             false},
        Case{"TypingBeforeABurstIsReplayedFirst",
             {{'5', 0}, {'4', 200}, {'7', 205}, {'1', 210}, {'2', 215}, {'\n', 220}},
             "4712",
             "5",
             false},
        Case{"ASlowEnterAfterAFastBurst", {{'4', 0}, {'7', 3}, {'1', 6}, {'2', 9}, {'\n', 200}}, "", "4712", false},
        Case{"APauseReplaysWhatWaited", {{'3', 0}, {'\0', 10}, {'\0', 40}}, "", "3", false},
        Case{"AShortPauseKeepsHolding", {{'3', 0}, {'\0', 20}}, "", "", true},
        Case{"AnotherKeyReplays", {{'3', 0}, {'4', 3}, {'\t', 4}}, "", "34", false},
        Case{"TwoScansInARow",
             {{'1', 0},
              {'2', 3},
              {'3', 6},
              {'4', 9},
              {'\n', 12},
              {'5', 14},
              {'6', 16},
              {'7', 18},
              {'8', 20},
              {'\n', 22}},
             "5678",
             "",
             false},
        // A slow wireless scanner's 60 ms between keys, with the gap set for it; and what a
        // person types at 150 ms stays typing even then.
        Case{"ASlowScannerWithItsGap",
             {{'1', 0}, {'2', 60}, {'3', 120}, {'4', 180}, {'\n', 240}},
             "1234",
             "",
             false,
             80},
        Case{"ASlowScannerWithTheDefaultGap",
             {{'1', 0}, {'2', 60}, {'3', 120}, {'4', 180}, {'\n', 240}},
             "",
             "1234",
             false},
        Case{"APersonWithAWideGap", {{'1', 0}, {'2', 150}, {'3', 300}, {'4', 450}, {'\n', 600}}, "", "1234", false, 80},
        Case{"APauseUnderAWideGapKeepsHolding", {{'3', 0}, {'\0', 70}}, "", "", true, 80}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
