// SPDX-License-Identifier: Apache-2.0
// The connection profile of every database kind from the texts of the boxes,
// and the file DSN reader. The input gives the server, database and file box
// texts (each ended by a backslash and another byte; "\\" stands for one
// backslash), then the bytes of the DSN file. Every box text must come back
// as its one value of the connection string and reach the driver unchanged;
// the DSN file's attribute text is read by the line rules written plainly here.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AdoConnectionString.h"
#include "ConnectionProfile.h"
#include "ConnectionText.h"
#include "FuzzSupport.h"
#include "TextEncoding.h"

namespace {

using fuzz::Pairs;

// Every line that does not begin with "[", each followed by ";", without the
// last ";". Lines end at CR LF, CR or LF; byte 26 ends the text; a UTF-8
// byte order mark at the start is dropped.
std::string DsnAttributes(const std::string& File) {
  std::string text = platform::FileTextToUtf8(File.substr(0, File.find('\x1a')));
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // a byte order mark is no text
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::string out;
  for (const std::string& l : lines) {
    if (l.empty() || l[0] != '[') out += l + ";";
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::string AfterLastSeparator(const std::string& Path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < Path.size(); ++i) {
    if (Path[i] == '\\' || Path[i] == ':' || Path[i] == '/') start = i + 1;
  }
  return Path.substr(start);
}

const std::vector<std::string> kDrivers = {"FreeTDS", "MDBTools", "Oracle 21 ODBC driver"};

// The pairs of Expected, where a box text may have lost blanks at its ends:
// the reader trims a value that is not in quotes, as the original layer does.
bool SameUpToEndBlanks(const Pairs& Got, const Pairs& Expected) {
  if (Got.size() != Expected.size()) return false;
  for (std::size_t i = 0; i < Got.size(); ++i) {
    const std::string& text = Expected[i].second;
    const std::size_t b = text.find_first_not_of(" \t");
    const std::size_t e = text.find_last_not_of(" \t");
    const std::string trimmed = b == std::string::npos ? "" : text.substr(b, e - b + 1);
    if (Got[i].first != Expected[i].first) return false;
    if (Got[i].second != text && Got[i].second != trimmed) return false;
  }
  return true;
}

void CheckOdbc(const std::string& ConnectionString, const Pairs& Expected) {
  const std::string odbc = db::MapToOdbc(ConnectionString, [] { return kDrivers; });
  const std::optional<Pairs> got = fuzz::ReadOdbc(odbc);
  FUZZ_CHECK(got == Expected, "ODBC string " + fuzz::Shown(odbc) + " holds " +
                                  (got ? fuzz::ShownPairs(*got) : "no clear attributes") +
                                  ", not " + fuzz::ShownPairs(Expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  FuzzedDataProvider provider(Data, Size);
  const std::string server = provider.ConsumeRandomLengthString(256);
  const std::string database = provider.ConsumeRandomLengthString(256);
  const std::string file = provider.ConsumeRandomLengthString(256);
  const std::string dsnBytes = provider.ConsumeRemainingBytesAsString();
  static const std::string dsn = fuzz::Folder() + "/a.dsn";
  fuzz::WriteFile(dsn, dsnBytes);

  const std::string attributes = ReadDsnFile(dsn);
  FUZZ_CHECK(attributes == DsnAttributes(dsnBytes), "ReadDsnFile gives " + fuzz::Shown(attributes) +
                                                        ", not " +
                                                        fuzz::Shown(DsnAttributes(dsnBytes)));

  const std::string p = "Persist Security Info";
  const struct {
    int Kind;
    Pairs Pairs;
    std::string Server, Database;
  } kinds[] = {
      {dkSqlServer,
       {{"Provider", "SQLOLEDB.1"},
        {p, "False"},
        {"Data Source", server},
        {"Initial Catalog", database}},
       server,
       database},
      {dkAccess97,
       {{"Provider", "Microsoft.Jet.OLEDB.3.51"}, {p, "False"}, {"Data Source", file}},
       "",
       AfterLastSeparator(file)},
      {dkAccess2000,
       {{"Provider", "Microsoft.Jet.OLEDB.4.0"}, {p, "False"}, {"Data Source", file}},
       "",
       AfterLastSeparator(file)},
      {dkOracle, {{"Provider", "MSDAORA.1"}, {p, "False"}, {"Data Source", server}}, server, ""},
      {dkFileDsn,
       {{"Provider", "MSDASQL.1"}, {p, "False"}, {"Extended Properties", attributes}},
       server,
       ""},
      {dkSystemDsn, {{"Provider", "MSDASQL.1"}, {p, "False"}, {"Data Source", server}}, server, ""},
      {-1, {}, "", ""},
      {6, {}, "", ""},
  };
  for (const auto& k : kinds) {
    const TConnectionProfile profile = MakeConnectionProfile(k.Kind, server, database, file, dsn);
    const Pairs got = fuzz::ParseAdo(profile.ConnectionString);
    FUZZ_CHECK(SameUpToEndBlanks(got, k.Pairs), "kind " + std::to_string(k.Kind) + ": " +
                                                    fuzz::Shown(profile.ConnectionString) +
                                                    " reads " + fuzz::ShownPairs(got));
    FUZZ_CHECK(profile.ServerName == k.Server && profile.DatabaseName == k.Database,
               "kind " + std::to_string(k.Kind) + ": the names shown");
    if (k.Kind < 0 || k.Kind > 5) continue;

    // Through to the driver: each value arrives as its one attribute.
    const std::string source = fuzz::OdbcReads(fuzz::Last(got, "Data Source").value_or(""));
    Pairs odbc;
    switch (k.Kind) {
      case dkSqlServer:
        odbc = {{"DRIVER", "FreeTDS"},
                {"SERVER", source},
                {"DATABASE", fuzz::OdbcReads(fuzz::Last(got, "Initial Catalog").value_or(""))}};
        break;
      case dkAccess97:
      case dkAccess2000:
        odbc = {{"DRIVER", "MDBTools"}, {"DBQ", source}};
        break;
      case dkOracle:
        odbc = {{"DRIVER", "Oracle 21 ODBC driver"}, {"DBQ", source}};
        break;
      case dkSystemDsn:
        odbc = {{"DSN", source}};
        break;
      default: {
        const std::string fromDsn =
            db::MapToOdbc(profile.ConnectionString, [] { return kDrivers; });
        FUZZ_CHECK(fromDsn == attributes, "the DSN file's text is the ODBC string as it stands");
        continue;
      }
    }
    CheckOdbc(profile.ConnectionString, odbc);
  }
  return 0;
}
