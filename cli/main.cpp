// SPDX-License-Identifier: Apache-2.0
// sorvane-gen: the window's generation without a window. Lists the formats,
// the tables and the field rows of a connection, expands the chosen formats
// for tables, on the same core, templates and settings file as the window,
// writing the text the window shows, and lists the problems of formats as the
// format editor does. Each command is a class of its own (Commands.h); the
// ones on the database drive the window's generation session.
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "ConvertError.h"
#include "DatabaseError.h"
#include "ErrorOutput.h"
#include "GenOptions.h"
#include "Localized.h"
#include "OutputFile.h"
#include "SignalCleanup.h"
#include "TemplateReader.h"

namespace gen {

std::unique_ptr<TCommand> MakeCommand(const Options& O) {
  if (O.Command == "formats") return std::make_unique<TFormatsCommand>(O);
  if (O.Command == "check") return std::make_unique<TCheckCommand>(O);
  if (O.Command == "tables") return std::make_unique<TTablesCommand>(O);
  if (O.Command == "fields") return std::make_unique<TFieldsCommand>(O);
  return std::make_unique<TGenerateCommand>(O);
}

}  // namespace gen

namespace {

using gen::ExitStatus;

int Fail(ExitStatus Status, const std::string& Text) {
  gen::Say(Text);
  return Status;
}

int UsageFailure(const gen::UsageError& Error) {
  // A pointer to --help follows the message.
  return Fail(gen::kBadUsage,
              Localized("%1\nコマンドとオプションは 'sorvane-gen --help' で確かめてください",
                        {Error.what()}));
}

}  // namespace

int main(int argc, char* argv[]) {
  gen::Options options;
  try {
    options = gen::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const gen::UsageError& error) {
    return UsageFailure(error);
  }
  if (options.Help) {
    std::cout << gen::UsageText();
    return gen::kDone;
  }
  if (options.Version) {
    std::cout << "sorvane-gen " SORVANE_VERSION "\n";
    return gen::kDone;
  }
  gen::InstallSignalCleanup();
  try {
    return gen::MakeCommand(options)->Run();
  } catch (const gen::UsageError& error) {
    return UsageFailure(error);
  } catch (const gen::TExit& error) {
    return Fail(error.Status(), error.what());
  } catch (const EDatabaseError& error) {
    return Fail(gen::kDatabase, error.what());
  } catch (const platform::FileReadError& error) {
    return Fail(gen::kFile, error.what());
  } catch (const gen::FileWriteError& error) {
    return Fail(gen::kFile, error.what());
  } catch (const EConvertError& error) {
    return Fail(gen::kFile, error.what());
  } catch (const std::exception& error) {
    return Fail(gen::kFile, error.what());
  }
}
