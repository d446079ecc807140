// SPDX-License-Identifier: Apache-2.0
// The format catalogue (templates loaded from the format folder) and the
// expansion of one format for one table into source text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FieldFacts.h"
#include "FormatLine.h"
#include "NameQuoting.h"
#include "ParameterNames.h"
#include "RunInputs.h"
#include "TemplateReader.h"
#include "TemplateSyntax.h"

// "#NAMEQUOTE": quote table and field names where the engine needs it (On),
// or always (Always).
enum class TNameQuote : char { Off = 0, On, Always };
// "#NAMEESCAPE": how a name is written inside a string literal of code:
// "\" before every "\" and double quote (Backslash), or double quotes doubled
// (Double).
enum class TNameEscape : char { Off = 0, Backslash, Double };

// One loaded format template.
struct TFormatRec {
  int32_t ListIndex = 0;  // position of the format's entry in the check list; -1 while read
  std::string Title;
  std::string TextQ;
  bool AutoQuo = false;
  std::string Dummy;
  std::string FieldSep;  // "#FIELDSEP" value plus one blank
  std::string WhereSep;  // "#WHERESEP" value plus one blank
  TFormatLine Lines[kFormatBodyLines];
  int32_t LineCount = 0;
  TNameQuote NameQuote = TNameQuote::Off;
  TNameEscape NameEscape = TNameEscape::Off;
  TCodeLanguage Language = TCodeLanguage::None;  // "#LANGUAGE", for "###PARAM#"
  bool TrimEnd = false;  // "#TRIMEND=ON": no blank or tab at the end of an output line
  // "#TYPE.<KEY>=" and "#TYPENULL.<KEY>=": the text of "###MAPTYPE#" for a
  // class or database type name (upper case; "*" for the rest), the second for
  // fields that take NULL.
  std::vector<std::pair<std::string, std::string>> TypeMap;
  std::vector<std::pair<std::string, std::string>> NullTypeMap;
  // "#NULLWRAP=": the text around the mapped type of a nullable field, "%"
  // where the type goes; empty when not set (or set without a "%").
  std::string NullWrap;
};

// The text "###MAPTYPE#" gives for a field of Facts under F's type mapping:
// for a field that takes NULL the "#TYPENULL." entry of its type name, then
// of its class; then the "#TYPE." entry of its type name, then of its class;
// then "#TYPENULL.*" for a nullable field, then "#TYPE.*"; else nothing. With
// "#NULLWRAP", a "#TYPE." text found for a nullable field stands in its "%"
// ("#TYPENULL." texts are never wrapped).
std::string MappedType(const TFormatRec& F, const TFieldFacts& Facts);

// Positions 0..255 hold the loaded formats, position 256 is the expansion's
// work record.
extern TFormatRec FormatTable[257];
extern int32_t FormatCount;

// What the loaded formats of FormatTable keep beside it: the whole text of
// each loaded template, which the lines of its record show; the file names of
// the formats that the last load registered; the templates whose bodies a
// titles-first load left to read. The loads below fill it and FormatTable
// together.
class TFormatCatalogue {
public:
  TFormatCatalogue();
  ~TFormatCatalogue();
  TFormatCatalogue(const TFormatCatalogue&) = delete;
  TFormatCatalogue& operator=(const TFormatCatalogue&) = delete;

  // Back to the state of program start: every record of FormatTable, the
  // work record included, empty (the reset a load gives the records it no
  // longer uses), FormatCount 0, no texts, file names or pending bodies.
  void Clear();

  // The file names (no folder, as the folder lists them) of the formats that
  // the last load registered, in list order.
  const std::vector<std::string>& Files() const { return FFiles; }
  // Whether a titles-first load left templates to read.
  bool BodiesPending() const { return !FPending.empty(); }

  // The loads of LoadFormatTable, LoadFormatTableReporting, LoadFormatTitles
  // and LoadPendingFormatBodies, which tell what they do.
  struct TReports;
  void Load(const std::string& FolderPath,
            const std::function<int32_t(const std::string& Title)>& AddEntry,
            const std::function<void(const std::string& Text)>& ShowMessage, bool TitlesFirst,
            const TReports* Reports);
  void LoadPendingBodies(
      const std::function<void(int32_t ListIndex, const std::string& Title)>& Retitle,
      const std::function<void(int32_t Count)>& KeepEntries,
      const std::function<void(const std::string& Text)>& ShowMessage);

private:
  // A template's text and how many lines of its record were set to show it.
  struct TKeptText {
    std::string Text;
    int32_t ShownLines = 0;
  };
  void ReleaseText(int32_t Position);
  void EmptyRecord(int32_t Position);
  int64_t Keep(std::string Text, int32_t Position);
  int64_t Read(const std::string& Path, int32_t Position);

  TKeptText FTexts[256];
  std::vector<std::string> FFiles;
  std::string FPendingFolder;
  std::vector<bool> FPending;  // by position; empty when nothing is pending
};

// The catalogue of the formats in FormatTable.
extern TFormatCatalogue FormatCatalogue;

// What expansions work in: the record that their expanded lines go to, and
// what they work out of a run's fields (parameter names, name cases, quoted
// and escaped names), kept for the next expansion of the same fields, since a
// generation run expands every ticked format for the same fields. One run
// makes one and hands it to each expansion; a lone MakeSource call makes its
// own.
class TExpansionScratch {
public:
  // The expanded lines go into the work record of FormatTable.
  TExpansionScratch();
  // They go into WorkRecord, a record of the caller's own that outlives the
  // scratch.
  explicit TExpansionScratch(TFormatRec& WorkRecord);
  ~TExpansionScratch();
  TExpansionScratch(const TExpansionScratch&) = delete;
  TExpansionScratch& operator=(const TExpansionScratch&) = delete;

  TFormatRec& WorkRecord() const { return *FWork; }

  // What is worked out of the fields, made when an expansion first needs it.
  struct TKept;
  TKept& Kept();

private:
  TFormatRec* FWork;
  std::unique_ptr<TKept> FKept;
};

// Expands the format whose ListIndex is `ListIndex` into `SourceText`. When no
// loaded format has that position, `SourceText` is left as it came and the
// work record is not touched. Without name rules, "#NAMEQUOTE=ON" quotes
// names by the SQL standard's, and the fact placeholders give nothing.
void MakeSource(const std::vector<std::string>& OutputFields,
                const std::vector<std::string>& WhereFields, const std::string& DatabaseName,
                const std::string& TableName, int32_t ListIndex, std::string& SourceText);
// For the inputs of a run: Inputs.Names decides where "#NAMEQUOTE=ON" quotes
// names; the facts fill "###TYPE#", "###SIZE#", "###NULL#" and "###KEY#".
void MakeSource(const TRunInputs& Inputs, int32_t ListIndex, std::string& SourceText);
// As one expansion of a run that hands Scratch to each of its expansions.
void MakeSource(const TRunInputs& Inputs, int32_t ListIndex, std::string& SourceText,
                TExpansionScratch& Scratch);

// Reads a template's text (as ReadTemplateText gives a file's) into Record
// the way the loader reads a file; the title is FileName when the text has
// none. Record's lines show Text, which must stay, unchanged, while Record is
// used. Returns how many body lines did not fit. Record must be
// value-initialized (TFormatRec{}) before its first use.
int64_t ReadFormatText(std::string_view Text, const std::string& FileName, TFormatRec& Record);

// MakeSource for a record of the caller's own, not one of the format table;
// the expanded lines go to Scratch's work record.
void ExpandFormat(const TFormatRec& F, const TRunInputs& Inputs, std::string& SourceText,
                  TExpansionScratch& Scratch);

// Name as a format writes it for "###TABLE#" and "###FIELD#": quoted by its
// NameQuote setting and Names, then escaped by its NameEscape setting.
std::string WrittenName(const TFormatRec& F, const TNameRules& Names, const std::string& Name);

// Whether MakeSource expands body line Line of F (as stored) step by step
// rather than from its placeholders found once, for entries whose names hold
// no "#". False for a plain line. Lets the tests and the benchmark see that
// ordinary templates take the fast way.
bool ExpandsStepByStep(const TFormatRec& F, const std::string& Line);

// Classifies a template line that starts with "#": 2 for a "##" body line,
// 1 for a directive (Key and Value filled), -1 for a comment.
int32_t ParseFormatLine(const std::string& Line, std::string& Key, std::string& Value);

// Loads every "*.txt" of FolderPath (ending in "/") into FormatTable, in
// sorted name order; an empty FolderPath loads nothing. AddEntry appends a
// check-list entry and returns its position; ShowMessage shows a message box
// (more than 256 templates; a template with more than 1024 body lines, of
// which the first 1024 are kept). A template that cannot be opened or read
// throws platform::FileReadError (a std::system_error naming the file and the
// system's reason) after the formats before it were registered.
void LoadFormatTable(const std::string& FolderPath,
                     const std::function<int32_t(const std::string& Title)>& AddEntry,
                     const std::function<void(const std::string& Text)>& ShowMessage);

// Loads the templates of FolderPath as LoadFormatTable does, for a caller
// that tells of each template's troubles itself, by its position in the list.
// A template that cannot be read does not end the load: it gets an entry of
// its file name and no body lines, and Unreadable gets its position and the
// error. The message of a template whose body lines did not all fit goes to
// Dropped with its position; ShowMessage gets only the limit of 256.
void LoadFormatTableReporting(
    const std::string& FolderPath, const std::function<int32_t(const std::string& Title)>& AddEntry,
    const std::function<void(const std::string& Text)>& ShowMessage,
    const std::function<void(int32_t ListIndex, const std::string& Text)>& Dropped,
    const std::function<void(int32_t ListIndex, const platform::FileReadError& Error)>& Unreadable);

// Loads the templates of FolderPath as LoadFormatTable does, but a template
// too large to be read at once gets only its title (from the #TITLE lines of
// its first 4 KB, else its file name) and stays pending: its body, and its
// other settings, are read by LoadPendingFormatBodies. For a window that
// shows its format list before it reads large templates.
void LoadFormatTitles(const std::string& FolderPath,
                      const std::function<int32_t(const std::string& Title)>& AddEntry,
                      const std::function<void(const std::string& Text)>& ShowMessage);

// Whether LoadFormatTitles left templates to read: FormatCatalogue's
// BodiesPending.
bool FormatBodiesPending();

// Reads the templates that LoadFormatTitles left pending; a later load of the
// table drops them. Retitle gets an entry whose whole file gives another
// title than its start did. A template that cannot be read throws as in
// LoadFormatTable: the formats before it stay, and KeepEntries gets their
// count, the list to be cut to it. Nothing is pending afterwards.
void LoadPendingFormatBodies(
    const std::function<void(int32_t ListIndex, const std::string& Title)>& Retitle,
    const std::function<void(int32_t Count)>& KeepEntries,
    const std::function<void(const std::string& Text)>& ShowMessage);

// The file names (no folder, as the folder lists them) of the formats that
// the last load registered, in list order; a load that failed part way gives
// those before the failing template. FormatCatalogue's Files.
const std::vector<std::string>& LoadedFormatFiles();

// The file names (no folder) of the templates that LoadFormatTable loads from
// FolderPath (ending in "/"), in the order of the format list.
std::vector<std::string> FormatFileNames(const std::string& FolderPath);
