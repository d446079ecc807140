// SPDX-License-Identifier: Apache-2.0
// Texts that drivers write into the layer's buffers: read up to the driver's
// terminator and never past the buffer, whatever length the driver reports,
// and read again with a larger buffer while the reported length says the
// text may have been cut. The drivers' real habits are the cases.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "OdbcApi.h"
#include "OdbcText.h"

namespace {

using db::odbc::kLargestTextBuffer;
using db::odbc::ReadDriverText;

// What one call of a driver does with a buffer of Capacity characters.
using TDriver =
    std::function<SQLRETURN(SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported)>;

// Writes as much of Text as the buffer holds, terminated when there is room.
void Write(const std::u16string& Text, SQLWCHAR* Buffer, std::size_t Capacity) {
  for (std::size_t i = 0; i < Text.size() && i < Capacity; ++i) Buffer[i] = Text[i];
  if (Text.size() < Capacity) Buffer[Text.size()] = 0;
}

TEST(DriverText, IsReadToTheTerminatorWithinTheBufferAndAgainWhenItMayBeCut) {
  const std::u16string longName(100, u'名');
  struct Case {
    const char* Name;
    TDriver Driver;
    std::optional<std::string> Text;
    std::vector<std::size_t> Capacities;  // of the calls made, in order
  };
  const Case cases[] = {
      {"UTF-8 bytes reported for wide text",
       [](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
         Write(u"列 一", Buffer, Capacity);
         Reported = 7;
         return SQLRETURN(SQL_SUCCESS);
       },
       "列 一",
       {256}},
      {"fewer characters reported than written",
       [](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
         Write(u"日本語 データベース", Buffer, Capacity);
         Reported = 9;
         return SQLRETURN(SQL_SUCCESS);
       },
       "日本語 データベース",
       {256}},
      {"cut silently to the buffer, the kept length reported",
       [&](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
         const std::u16string kept = longName.substr(0, Capacity - 1);
         Write(kept, Buffer, Capacity);
         Reported = static_cast<long long>(kept.size());
         return SQLRETURN(SQL_SUCCESS);
       },
       db::Utf16ToUtf8(longName),
       {64, 128}},
      {"the whole buffer filled without a terminator",
       [](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
         Write(u"名前", Buffer, Capacity);
         Reported = 2;
         return SQLRETURN(SQL_SUCCESS_WITH_INFO);
       },
       "名前",
       {2, 4}},
      {"always more than the largest buffer",
       [](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
         Write(std::u16string(Capacity, u'x'), Buffer, Capacity);
         Reported = static_cast<long long>(Capacity) * 3;
         return SQLRETURN(SQL_SUCCESS_WITH_INFO);
       },
       std::string(kLargestTextBuffer, 'x'),
       {20000, kLargestTextBuffer}},
      {"a failed call",
       [](SQLWCHAR*, std::size_t, long long&) { return SQLRETURN(SQL_ERROR); },
       std::nullopt,
       {256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::size_t> capacities;
    const std::optional<std::string> text = ReadDriverText(
        [&](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
          capacities.push_back(Capacity);
          return c.Driver(Buffer, Capacity, Reported);
        },
        c.Capacities.front());
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(capacities, c.Capacities);
  }
}

}  // namespace
