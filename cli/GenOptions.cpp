// SPDX-License-Identifier: Apache-2.0
#include "GenOptions.h"

#include <map>

#include "Localized.h"

namespace gen {

// Turns the command line into an Options value and holds the texts that describe it. ParseOptions
// separates plain words from options, finds in one table whether an option takes a value, and has
// Apply store it. Check runs once after the last argument, so the rules between options hold in
// whatever order they were typed. The first problem found is thrown as a UsageError, and the
// caller then gets no Options at all.
const char* UsageText() {
  return Localized(
      "使い方: sorvane-gen [OPTIONS] formats\n"
      "        sorvane-gen [OPTIONS] tables\n"
      "        sorvane-gen [OPTIONS] fields TABLE\n"
      "        sorvane-gen [OPTIONS] generate TABLE...|--all\n"
      "        sorvane-gen [OPTIONS] check [FORMAT...]\n"
      "\n"
      "コマンド:\n"
      "  formats              フォーマット一覧: 位置、ファイル名、題名（タブ区切り）\n"
      "  tables               接続のテーブルとビュー（1行に1つ）\n"
      "  fields TABLE         フィールドの行: キーの印付きの名前、型の表示、サイズ\n"
      "  generate TABLE...    テーブルごとに、選んだフォーマットのテキスト\n"
      "  check [FORMAT...]    フォーマットの問題（FORMAT がなければすべてのフォーマット）を、\n"
      "                       フォーマットエディタと同じく、1行に1つ FILE:LINE: テキスト で\n"
      "\n"
      "接続（既定: ウィンドウの設定ファイルにある接続）:\n"
      "  --settings FILE      ウィンドウの設定ファイル（既定: ウィンドウ自身のもの）\n"
      "  --kind N             ウィンドウのデータベース種類の番号と、その種類の入力:\n"
      "                         0  SQL server             --server NAME [--database NAME]\n"
      "                         1  Microsoft Access 97    --file PATH（mdb ファイル）\n"
      "                         2  Microsoft Access 2000  --file PATH（mdb ファイル）\n"
      "                         3  ORACLE                 --server NAME\n"
      "                         4  ODBC file DSN          --dsn PATH（データソースのファイル）\n"
      "                         5  ODBC system DSN        --server NAME（データソース名）\n"
      "                       --connect と一緒のときは、N は主キーの探し方だけを決めます\n"
      "  --connect STRING     接続文字列（直接接続するとき）\n"
      "  --user NAME          ユーザー名\n"
      "  --password-env VAR   パスワードは環境変数 VAR の値\n"
      "  --password-stdin     パスワードは標準入力の1行目。端末では、表示せずに尋ねます\n"
      "\n"
      "生成:\n"
      "  --formats-dir DIR    フォーマットテンプレートのフォルダ（既定: ウィンドウのもの）\n"
      "  --format NAME        題名、ファイル名か位置（1から）で選ぶフォーマット。繰り返せます。\n"
      "                       既定: 設定ファイルでチェックの付いたフォーマット。2つの\n"
      "                       フォーマットが同じ題名なら、その題名ではどちらも選ばれません\n"
      "  --where FIELD        Where句のフィールド。繰り返せます\n"
      "  --where-keys         テーブルの主キーのフィールドを Where句のフィールドにします\n"
      "  --skip FIELD         フィールドを出力フィールドから外します。繰り返せます\n"
      "  --all                'tables' のすべてのテーブル\n"
      "  --output DIR         標準出力ではなく、テーブルごとに DIR/<テーブル>.txt に書きます\n"
      "  --lf                 行末を CR LF ではなく LF にします\n"
      "  --long               fields: 各フィールドの型名、分類、サイズ、NULL か NOT NULL、\n"
      "                       KEY と AUTO も出します\n"
      "  --help               この説明\n"
      "  --version            バージョン\n"
      "  --                   オプションの終わり: その後の言葉はコマンドとテーブルです\n"
      "\n"
      "終了ステータス:\n"
      "  0  完了\n"
      "  1  使い方の誤り: 不明、不足か使われないオプション、一覧にないテーブル、\n"
      "     フォーマットかフィールド、2つのフォーマットの題名、接続の設定がない、\n"
      "     フォーマットが選ばれていない。check: 問題が見つかった\n"
      "  2  接続かデータベースの失敗\n"
      "  3  ファイルかフォルダを読み書きできなかった: 設定ファイル、テンプレート、\n"
      "     DSN ファイル、種類 1 と 2 のデータベースファイル、出力。formats は\n"
      "     読めたテンプレートを一覧にします\n");
}

const char* OptionOf(TPanelInput Input) {
  switch (Input) {
    case TPanelInput::Server:
      return "--server";
    case TPanelInput::Database:
      return "--database";
    case TPanelInput::File:
      return "--file";
    case TPanelInput::Dsn:
      return "--dsn";
  }
  // Reached only by a value that none of the cases names; the switch has no default, so a compiler
  // that checks switches can point out an enumerator without a case.
  return "";
}

namespace {

enum class Kind { Flag, Value };

// Decides whether an option consumes a value, and which names exist at all. A name added here also
// needs its branch in Apply, which passes over a name it does not match without a word. "password"
// is listed so that it reaches Apply's own message instead of being reported as unknown.
const std::map<std::string, Kind>& KnownOptions() {
  static const std::map<std::string, Kind> known = {
      {"settings", Kind::Value},     {"kind", Kind::Value},
      {"server", Kind::Value},       {"database", Kind::Value},
      {"file", Kind::Value},         {"dsn", Kind::Value},
      {"connect", Kind::Value},      {"user", Kind::Value},
      {"password-env", Kind::Value}, {"password-stdin", Kind::Flag},
      {"formats-dir", Kind::Value},  {"format", Kind::Value},
      {"where", Kind::Value},        {"where-keys", Kind::Flag},
      {"skip", Kind::Value},         {"all", Kind::Flag},
      {"output", Kind::Value},       {"lf", Kind::Flag},
      {"long", Kind::Flag},          {"help", Kind::Flag},
      {"version", Kind::Flag},       {"password", Kind::Value},
  };
  return known;
}

int KindNumber(const std::string& Text) {
  // Exactly one digit is accepted, so "", "05" and "12" are refused, and '3' - '0' gives 3.
  // CheckKindInputs dereferences its lookup without a null test and relies on this range.
  if (Text.size() == 1 && Text[0] >= '0' && Text[0] <= '5') return Text[0] - '0';
  throw UsageError(Localized(
      "--kind には 0 から 5 のデータベース種類を指定します（\"%1\" は使えません）", {Text}));
}

void Apply(Options& O, const std::string& Name, const std::string& Value) {
  // Refused before anything is stored, and the message leaves the value out.
  if (Name == "password") {
    throw UsageError(
        Localized("パスワードは引数では渡せません。--password-env VAR か --password-stdin を"
                  "使ってください"));
  }
  // Tests whether the slot is filled, not what it holds, so an empty value counts as given:
  // "--server= --server=x" is refused as a repeat.
  const auto once = [&Name](std::optional<std::string>& Slot, const std::string& Text) {
    if (Slot) throw UsageError(Localized("--%1 が2回指定されています", {Name}));
    Slot = Text;
  };
  if (Name == "settings") return once(O.SettingsFile, Value);
  if (Name == "kind") {
    // Kind holds an int, so it cannot go through once and repeats the same test; a second --kind
    // is refused before its value is looked at.
    if (O.Kind) throw UsageError(Localized("--%1 が2回指定されています", {Name}));
    O.Kind = KindNumber(Value);
    return;
  }
  if (Name == "server") return once(O.Server, Value);
  if (Name == "database") return once(O.Database, Value);
  if (Name == "file") return once(O.File, Value);
  if (Name == "dsn") return once(O.Dsn, Value);
  if (Name == "connect") return once(O.Connect, Value);
  if (Name == "user") return once(O.User, Value);
  if (Name == "password-env") return once(O.PasswordEnv, Value);
  if (Name == "formats-dir") return once(O.FormatsDir, Value);
  if (Name == "output") return once(O.OutputDir, Value);
  // The repeatable options collect their values in the order given, duplicates included.
  if (Name == "format") return O.Formats.push_back(Value);
  if (Name == "where") return O.Where.push_back(Value);
  if (Name == "skip") return O.Skip.push_back(Value);
  // Flags arrive with an empty Value, and giving one twice changes nothing.
  if (Name == "password-stdin") O.PasswordStdin = true;
  if (Name == "where-keys") O.WhereKeys = true;
  if (Name == "all") O.All = true;
  if (Name == "lf") O.Lf = true;
  if (Name == "long") O.Long = true;
  if (Name == "help") O.Help = true;
  if (Name == "version") O.Version = true;
}

// The inputs of --kind: the one it needs is there and not empty, and none
// that it does not read is given.
void CheckKindInputs(const Options& O) {
  const TKindInputs& kind = *InputsOfKind(*O.Kind);
  const std::string named = "--kind " + std::to_string(*O.Kind) + " (" + kind.Name + ")";
  // Pairs each panel input with its option's value and with whether this kind reads it. Value is a
  // reference into O, so nothing is copied.
  const struct {
    TPanelInput Input;
    const std::optional<std::string>& Value;
    bool Read;
  } inputs[] = {
      {TPanelInput::Server, O.Server, kind.Server},
      {TPanelInput::Database, O.Database, kind.Database},
      {TPanelInput::File, O.File, kind.File},
      {TPanelInput::Dsn, O.Dsn, kind.Dsn},
  };
  // The missing input is looked for in a loop of its own, so it is reported ahead of a superfluous
  // one: --kind 0 with only --file asks for --server first.
  for (const auto& input : inputs) {
    if (input.Input == kind.Needed && (!input.Value || input.Value->empty())) {
      throw UsageError(
          input.Input == TPanelInput::Server
              ? Localized("%1 には %2 NAME が必要です", {named, OptionOf(input.Input)})
              : Localized("%1 には %2 PATH が必要です", {named, OptionOf(input.Input)}));
    }
  }
  // Presence alone counts here, so an unread option is refused even with an empty value.
  for (const auto& input : inputs) {
    if (input.Value && !input.Read) {
      throw UsageError(Localized("%1 では %2 は使えません", {named, OptionOf(input.Input)}));
    }
  }
}

void Check(const Options& O) {
  // Help and version need no command and skip every rule below, but errors met while reading the
  // arguments have already been thrown by then.
  if (O.Help || O.Version) return;
  if (O.Command.empty()) throw UsageError(Localized("コマンドがありません"));
  const std::string& c = O.Command;
  if (c != "formats" && c != "tables" && c != "fields" && c != "generate" && c != "check") {
    throw UsageError(Localized("コマンド \"%1\" はありません", {c}));
  }
  if ((c == "formats" || c == "tables") && !O.Names.empty()) {
    throw UsageError(Localized("%1 にはテーブルを指定できません", {c}));
  }
  // TFieldsCommand takes the first name without testing for an empty list, so it depends on this
  // count.
  if (c == "fields" && O.Names.size() != 1)
    throw UsageError(Localized("fields には TABLE を1つ指定します"));
  if (O.Long && c != "fields") throw UsageError(Localized("--long は fields でしか使えません"));
  if (c == "generate") {
    if (O.All && !O.Names.empty())
      throw UsageError(Localized("generate には --all かテーブルのどちらか一方を指定します"));
    if (!O.All && O.Names.empty())
      throw UsageError(Localized("generate には TABLE か --all が必要です"));
  }
  if (O.PasswordEnv && O.PasswordStdin) {
    throw UsageError(Localized("--password-env と --password-stdin は一緒に使えません"));
  }
  // Comes before the --connect rule, so --connect with --server but no --kind gets this message;
  // with --kind as well it gets the next one.
  if (!O.Kind && (O.Server || O.Database || O.File || O.Dsn)) {
    throw UsageError(Localized("--server、--database、--file と --dsn には --kind が必要です"));
  }
  if (O.Connect && (O.Server || O.Database || O.File || O.Dsn)) {
    throw UsageError(
        Localized("--connect は --server、--database、--file、--dsn と一緒に使えません"));
  }
  // Beside --connect the kind only chooses the key lookup, so it needs no inputs of its own.
  if (O.Kind && !O.Connect) CheckKindInputs(O);
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& Args) {
  Options O;
  std::vector<std::string> words;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    // An empty argument and a lone "-" count as words. Since optionsEnd is tested first, a second
    // "--" is a word too.
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    if (arg[1] != '-') throw UsageError(Localized("オプション %1 はありません", {arg}));
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without "=" the count is npos and takes the whole rest; for "--kind=3" equals is 6, and the
    // count of 4 gives "kind".
    const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
    const auto known = KnownOptions().find(name);
    if (known == KnownOptions().end())
      throw UsageError(Localized("オプション %1 はありません", {"--" + name}));
    if (known->second == Kind::Flag) {
      // Even an empty value is refused, as in "--lf=".
      if (equals != std::string::npos)
        throw UsageError(Localized("--%1 には値を付けられません", {name}));
      Apply(O, name, "");
      continue;
    }
    if (equals != std::string::npos) {
      // Only the first "=" separates, so a connection string keeps its own: "--connect=A=B" stores
      // "A=B".
      Apply(O, name, arg.substr(equals + 1));
    } else if (i + 1 < Args.size()) {
      // The next argument is taken as it stands, even if it begins with "-", and the increment
      // keeps the loop from reading it again: "--where --lf" names a field "--lf".
      Apply(O, name, Args[++i]);
    } else {
      throw UsageError(Localized("--%1 には値が必要です", {name}));
    }
  }
  // Words were gathered from between the options, so the command is the first of them wherever it
  // stands. With none, Command stays empty and Check decides whether that is allowed.
  if (!words.empty()) {
    O.Command = words.front();
    O.Names.assign(words.begin() + 1, words.end());
  }
  Check(O);
  return O;
}

}  // namespace gen
