// Damaged and random data files: reading never fails, and what Norvale writes from any of them
// reads back to the very same bytes.
#include "storage/DataFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
/// What a reader makes of `source`: the file written back from its notes, and whether it said
/// the file was damaged.
std::string ReadThrough(DataFileBytes&& source)
{
    DataFileReader reader(source);
    std::vector<StoredNote> notes;
    StoredNote note;
    while (reader.Next(note))
        notes.push_back(note);
    const std::string written = reader.Options() ? WriteDataFile(*reader.Options(), notes) : "";
    return written + (reader.Damaged() ? "damaged" : "whole");
}

/// Whatever a data file holds, the file written from it keeps every note that was read, and
/// reading and writing that file again gives the same bytes: a restart never changes it.
void ExpectStableRewrite(const std::string& bytes)
{
    const StoredData data = ReadDataFile(bytes);
    // A file read a few bytes at a time, as from the disk, yields the very same.
    const std::string whole = ReadThrough(DataFileBytes(bytes));
    ASSERT_EQ(ReadThrough(DataFileBytes(bytes, 1)), whole);
    ASSERT_EQ(ReadThrough(DataFileBytes(bytes, 5)), whole);
    if (!data.options)
    {
        ASSERT_TRUE(data.notes.empty());
        return;
    }
    const std::string written = WriteDataFile(*data.options, data.notes);
    const StoredData again = ReadDataFile(written);
    ASSERT_TRUE(again.options);
    ASSERT_EQ(again.notes.size(), data.notes.size());
    ASSERT_EQ(WriteDataFile(*again.options, again.notes), written);
}

const std::string seedFile = "1\r\n0\r\nArial,10,0,0,0,0\r\n0,0,0\r\n"
                             "120,80,200,100\r\n255,255,192\r\n230,230,167\r\n0\r\n1\r\n"
                             "Arial,10,0,0,0,0\r\n0,0,0\r\n11\r\nHello\nworld\r\n"
                             "-4,-30,80,45\r\n0,0,0\r\n1,2,3\r\n1\r\n0\r\n"
                             "Courier New,12,1,1,1,1\r\n9,9,9\r\n9\r\n\xC3\xA9t\xC3\xA9 \xE9\r\n";

std::string Mutate(std::string bytes, std::mt19937& random)
{
    static const char interesting[] = {'\r', '\n', ',', '0', '9', '-', ' ', '\0', '\xC3', '\xFF'};
    auto pick = [&random](size_t below)
    { return std::uniform_int_distribution<size_t>(0, below == 0 ? 0 : below - 1)(random); };
    const size_t edits = 1 + pick(8);
    for (size_t i = 0; i < edits; ++i)
    {
        const size_t at = pick(bytes.size() + 1);
        switch (pick(5))
        {
        case 0:
            bytes.insert(at, 1, interesting[pick(sizeof interesting)]);
            break;
        case 1:
            if (at < bytes.size())
                bytes[at] = static_cast<char>(pick(256));
            break;
        case 2:
            bytes.erase(at, pick(4));
            break;
        case 3:
            bytes.resize(at);
            break;
        default:
            bytes.insert(at, bytes.substr(pick(bytes.size() + 1), pick(40)));
            break;
        }
    }
    return bytes;
}

TEST(DataFileFuzz, DamagedFilesReadAndRewriteStably)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 20000; ++round)
    {
        const std::string bytes = Mutate(seedFile, random);
        ASSERT_NO_FATAL_FAILURE(ExpectStableRewrite(bytes)) << "round " << round;
    }
}

TEST(DataFileFuzz, RandomBytesReadWithoutHarm)
{
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round)
    {
        std::string bytes(std::uniform_int_distribution<size_t>(0, 300)(random), '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        ASSERT_NO_FATAL_FAILURE(ExpectStableRewrite(bytes)) << "round " << round;
    }
}
} // namespace
