/*
 * Runs the calculator's menu commands from a command line without the window. Options are read
 * first, then every command name and its argument count are checked against the command table
 * before any command runs. Each command's arguments are queued as scripted dialog answers in one
 * session, whose context, progress callbacks and stop flag RunCli wires up, and the command is
 * then called as the menu would call it. Template and shape options go through the set-up and
 * lattice-shape commands themselves before the listed commands. A message box ends the run at
 * once; a refusal is reported and the run goes on but fails at its end. Once commands have
 * started, the log goes to standard output whatever happened, followed by the CSV table when asked
 * for and not interrupted.
 */
#include "cli/UCliMain.h"

#include "cli/UCliProgress.h"

#include "commands/UScriptedSession.h"

#include "commands/UCommands.h"
#include "text/UException.h"
#include "text/URecordFile.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>

#ifndef KALVORIA_VERSION
// Shown by --version when the build passes no version of its own.
#define KALVORIA_VERSION "unknown"
#endif

namespace {

using TArgs = std::vector<std::string>;

// Prefixes the CLI's own messages on standard error and the --version line.
const char* const ProgramName = "kalvoria-cli";
// Printed first by --help and after every usage error.
const char* const UsageLine = "usage: kalvoria-cli [OPTIONS] COMMAND [ARGS]... [COMMAND [ARGS]...]...";

// The window's members with scripted dialogs. Lives for one run only.
struct TSession : TScriptedSession {
    TSession()
    {
        // The two-cell dialog's texts the first time it opens; pair-fg leaves EditEpsr as it was.
        FrmSet2CellIndex.Texts = {{"EditIndex1", "0"}, {"EditIndex2", "1"}, {"EditEpsr", "1.0"}};
    }

    // Carries the stop flag and the progress callbacks that RunCli installs; RunCli points the
    // context at it before any command runs.
    TInPlaceBackground Background;
    // The table of the last all-particle command, for --csv.
    TResultTable Table;

    // Set by SIGINT: no further command runs.
    bool Interrupted() const { return Background.Stop && Background.Stop->load(); }

    // An answer a command did not ask for must not reach the next command.
    void DropUnusedAnswers()
    {
        // Called after every command and after each option set-up step; clearing all five queues
        // together means it does not matter which form a command actually opened.
        InputBox.Answers.clear();
        FrmSetupCrystal.Answers.clear();
        FrmSetItem.Answers.clear();
        FrmSet2CellIndex.Answers.clear();
        FrmLatticeShape.Answers.clear();
    }
};

// The user types texts into the named edits and presses Yes.
void Accept(TScriptedForm& form, std::initializer_list<const char*> edits, const TArgs& texts)
{
    TScriptedForm::Answer answer;
    answer.Result = mrYes;
    std::size_t i = 0;
    // Edit k receives texts[k]; at() throws std::out_of_range if texts is shorter than edits,
    // which RunCommands catches as a failed command. ReadCommands gives each command exactly as
    // many texts as its Params has words.
    for (const char* edit : edits)
        answer.Typed.emplace_back(edit, texts.at(i++));
    form.Answers.push_back(std::move(answer));
}

// The words of the command line for the lattice-shape form's choices; any other text goes to the
// form as it is (its own texts work too) and is refused there.
std::string KindChoice(const std::string& word)
{
    if (word == "simple")
        return KindText(TLatticeKind::Simple);
    if (word == "body")
        return KindText(TLatticeKind::BodyCentred);
    if (word == "face")
        return KindText(TLatticeKind::FaceCentred);
    return word;
}

// Same scheme as KindChoice for the charge pattern: same and alternating become the form's choice
// texts, any other word passes through to be judged by the form.
std::string ChargesChoice(const std::string& word)
{
    if (word == "same")
        return ChargesText(TChargePattern::Same);
    if (word == "alternating")
        return ChargesText(TChargePattern::Alternating);
    return word;
}

void Answer(TScriptedInputBox& box, const std::string& text)
{
    // Queues one text for the next input box a command asks for; the commands with a single number
    // argument use this instead of a form.
    box.Answers.emplace_back(text);
}

// One row of the command table: Params drives both the help line and the argument count, and Run
// turns the arguments into queued answers before calling the command.
struct TCliCommand {
    const char* Name;
    const char* Params; // words separated by single blanks, one per argument
    const char* Summary;
    const char* Example;
    // Called with exactly Arity of this row's arguments, already split off by ReadCommands.
    void (*Run)(TSession& s, const TArgs& a);
};

// Searched in order by FindCommand, so the first matching name wins, and listed in this order by
// --help.
const TCliCommand CommandTable[] = {
    {"setup", "NAME A B C M Q", "the crystal set-up: name, edges a b c (m), mass (kg), charge (C)",
     "setup NaCl 5.64E-10 5.64E-10 5.64E-10 3.8E-26 1.6E-19",
     [](TSession& s, const TArgs& a) {
         // Six Params words, six edits: a[k] is typed into the k-th edit, then the set-up command
         // reads the dialog as if the user had pressed Yes.
         Accept(s.FrmSetupCrystal, {"EditName", "EditA", "EditB", "EditC", "EditM", "EditQ"}, a);
         Commands::Count(s.Context);
     }},
    {"lattice-shape", "NA NB NC KIND CHARGES",
     "the lattice shape: cells along a b c, simple|body|face, same|alternating",
     "lattice-shape 2 2 2 simple alternating",
     [](TSession& s, const TArgs& a) {
         // The kind and charge words are translated first so the short command-line words reach
         // the combo boxes as their choice texts.
         Accept(s.FrmLatticeShape, {"EditNA", "EditNB", "EditNC", "ComboKind", "ComboCharges"},
                {a.at(0), a.at(1), a.at(2), KindChoice(a.at(3)), ChargesChoice(a.at(4))});
         Commands::SetupLatticeShape(s.Context);
     }},
    {"lattice", "", "build the lattice from the template and the shape and list it", "lattice",
     [](TSession& s, const TArgs&) { Commands::CalcSingleCrystalPosition(s.Context); }},
    {"probe", "X Y Z M Q EPSR", "forces between the template and a free particle at (X, Y, Z)",
     "probe 2E-8 0 0 1E-8 1E-8 1",
     [](TSession& s, const TArgs& a) {
         Accept(s.FrmSetItem, {"EditX", "EditY", "EditZ", "EditM", "EditQ", "EditEpsr"}, a);
         Commands::CalcG(s.Context);
     }},
    {"pair-fq", "I J EPSR", "electric force on particle I from particle J", "pair-fq 0 7 1",
     [](TSession& s, const TArgs& a) {
         // Three texts including EditEpsr; pair-fg below types only the two indices, so the
         // dialog's EditEpsr text stays whatever it held.
         Accept(s.FrmSet2CellIndex, {"EditIndex1", "EditIndex2", "EditEpsr"}, a);
         Commands::CalcFq(s.Context);
     }},
    {"pair-fg", "I J", "gravity on particle I from particle J", "pair-fg 0 7",
     [](TSession& s, const TArgs& a) {
         Accept(s.FrmSet2CellIndex, {"EditIndex1", "EditIndex2"}, a);
         Commands::CalcFg(s.Context);
     }},
    {"size-fq", "N", "size the electric scratch array (1 to 100000 entries)", "size-fq 8",
     [](TSession& s, const TArgs& a) {
         // Queued as typed text; nothing here converts or checks it.
         Answer(s.InputBox, a.at(0));
         Commands::InitFqCount(s.Context);
     }},
    {"size-fg", "N", "size the gravity scratch array (1 to 100000 entries)", "size-fg 8",
     [](TSession& s, const TArgs& a) {
         Answer(s.InputBox, a.at(0));
         Commands::InitTempGravCount(s.Context);
     }},
    {"total-fq", "I", "electric force of all particles on particle I", "total-fq 0",
     [](TSession& s, const TArgs& a) {
         Answer(s.InputBox, a.at(0));
         Commands::Single2TotalFq(s.Context);
     }},
    {"total-fg", "I", "gravity of all particles on particle I", "total-fg 0",
     [](TSession& s, const TArgs& a) {
         Answer(s.InputBox, a.at(0));
         Commands::TotalFg(s.Context);
     }},
    {"all-fq", "", "electric totals on every particle", "all-fq",
     [](TSession& s, const TArgs&) { Commands::CalcTotalAllFq(s.Context); }},
    {"all-fg", "", "gravity totals on every particle", "all-fg",
     [](TSession& s, const TArgs&) { Commands::ToTalAllFg(s.Context); }},
    {"list-fq", "", "list the electric scratch array", "list-fq",
     [](TSession& s, const TArgs&) { Commands::ShowSepFq(s.Context); }},
    {"list-fg", "", "list the gravity scratch array", "list-fg",
     [](TSession& s, const TArgs&) { Commands::ShowAllTempFg(s.Context); }},
    {"energy", "I", "potential energies of particle I (electric U, gravity Ug)", "energy 13",
     [](TSession& s, const TArgs& a) {
         Answer(s.InputBox, a.at(0));
         Commands::CalcCellEnergy(s.Context);
     }},
    {"total-energy", "", "potential energies of the whole crystal, each pair once", "total-energy",
     [](TSession& s, const TArgs&) { Commands::CalcTotalEnergy(s.Context); }},
    {"madelung", "", "Madelung constant of an alternating lattice, finite and infinite",
     "madelung", [](TSession& s, const TArgs&) { Commands::CalcMadelung(s.Context); }},
    {"all-energy", "", "potential energies (U, Ug) of every particle", "all-energy",
     [](TSession& s, const TArgs&) { Commands::CalcAllEnergy(s.Context); }},
    {"madelung-series", "",
     "Madelung sums of n x n x n blocks against n (table below)",
     "madelung-series", [](TSession& s, const TArgs&) { Commands::MadelungSeries(s.Context); }},
    {"new", "", "clear the log", "new", [](TSession& s, const TArgs&) { Commands::New(s.Context); }},
    {"save", "FILE", "write the log as a record file (GB18030, CR LF)", "save run.txt",
     [](TSession& s, const TArgs& a) { Commands::Save(s.Context, a.at(0)); }},
    {"open", "FILE", "replace the log with a record file", "open run.txt",
     [](TSession& s, const TArgs& a) { Commands::Open(s.Context, a.at(0)); }},
    {"export-lammps", "FILE", "write the lattice as a LAMMPS data file (units si, atom_style charge)",
     "export-lammps crystal.data",
     [](TSession& s, const TArgs& a) { Commands::ExportLammps(s.Context, a.at(0)); }},
    {"export-xyz", "FILE", "write the lattice as extended XYZ (positions in Angstrom, charges in e, masses in u)",
     "export-xyz crystal.xyz", [](TSession& s, const TArgs& a) { Commands::ExportXyz(s.Context, a.at(0)); }},
};

// Counts words as blanks plus one, which is why Params uses single blanks: NAME A B C M Q has five
// blanks, so setup takes 6 arguments; an empty Params gives 0.
std::size_t Arity(const TCliCommand& command)
{
    const std::string params = command.Params;
    return params.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(params.begin(), params.end(), ' '));
}

// Linear search by exact name; nullptr lets ReadCommands try the word as a misplaced option.
const TCliCommand* FindCommand(const std::string& name)
{
    for (const TCliCommand& command : CommandTable)
        if (name == command.Name)
            return &command;
    return nullptr;
}

// The template options, with the set-up dialog's edit each one types into.
struct TTemplateOption {
    // The long option as typed, without any =VALUE part.
    const char* Option;
    // The set-up dialog's edit that receives the option's value.
    const char* Edit;
};
// Shared by ReadOptions, which turns each into a typed edit, and IsOption, which only recognises
// the names.
const TTemplateOption TemplateOptions[] = {
    {"--name", "EditName"}, {"--a", "EditA"}, {"--b", "EditB"},
    {"--c", "EditC"},       {"--m", "EditM"}, {"--q", "EditQ"},
};

// Used only to word an error: the part before any '=' is compared, so --csv=out.csv after a
// command is reported as a misplaced option rather than an unknown command.
bool IsOption(const std::string& arg)
{
    const std::string option = arg.substr(0, arg.find('='));
    if (option == "-h" || option == "--help" || option == "--version" || option == "--autoclear" ||
        option == "--encoding" || option == "--csv" || option == "--cells" || option == "--kind" || option == "--charges")
        return true;
    return std::any_of(std::begin(TemplateOptions), std::end(TemplateOptions),
                       [&](const TTemplateOption& t) { return option == t.Option; });
}

void PrintHelp(std::ostream& out)
{
    out << UsageLine << "\n\n"
        << "Runs the calculator's menu commands in the order given, answering their dialogs\n"
           "from the arguments, and writes the result log (CR LF line ends) to standard output.\n\n"
           "Options (before the first command; --opt=VALUE works too):\n"
           "  --name TEXT          template particle name\n"
           "  --a X  --b X  --c X  template cell edges in m (default 1E-8)\n"
           "  --m X  --q X         template particle mass in kg and charge in C (default 1E-8)\n"
           "  --cells NA NB NC     cells of the lattice along a, b and c (default 1 1 1)\n"
           "  --kind KIND          simple (default), body (body-centred) or face (face-centred)\n"
           "  --charges CHARGES    same (default) or alternating (rock salt; caesium chloride with\n"
           "                       body); --cells, --kind and --charges go through the lattice-shape\n"
           "                       form, so a refused shape ends the run with status 1\n"
           "  --autoclear          clear the log before each report, as the program does with\n"
           "                       AutoClear on (default: off, every report is kept)\n"
           "  --encoding ENC       utf-8 (default) or gb18030 (the bytes a saved record file holds)\n"
           "                       for standard output; messages stay UTF-8\n"
           "  --csv FILE           when the run ends, write the table of the last all-particle command\n"
           "                       (all-fq, all-fg, all-energy) to FILE as CSV: UTF-8 with a byte-order\n"
           "                       mark, RFC 4180, CR LF, numbers with 17 significant digits; header\n"
           "                       序号,名字,x(m),y(m),z(m),q(C),Fx(N),Fy(N),Fz(N),F(N) or, for energies,\n"
           "                       序号,名字,x(m),y(m),z(m),q(C),U(J),Ug(J); without such a command,\n"
           "                       a message and status 1\n"
           "  -h, --help           show this help\n"
           "  --version            show the version\n\n"
           "Commands:\n";
    for (const TCliCommand& command : CommandTable) {
        std::string head = std::string("  ") + command.Name;
        // Params is empty for commands without arguments, so no trailing blank is added.
        if (*command.Params)
            head += std::string(" ") + command.Params;
        // Pads to column 26 with at least one blank: "  setup NAME A B C M Q" is 22 characters and
        // grows to 26, while the 37-character lattice-shape head gets one blank and pushes its
        // summary further right.
        head.resize(std::max<std::size_t>(head.size() + 1, 26), ' ');
        out << head << command.Summary << "\n" << std::string(26, ' ') << "e.g. " << command.Example << "\n";
    }
    out << "\nmadelung-series writes into the log, for the template and the shape's kind with alternating\n"
           "charges (the lattice in use stays as it is), one block of n x n x n cells for each n from 1 up\n"
           "to the largest within 100000 particles: a title line, a header line, then one line per n with\n"
           "five fields separated by tabs: n, particles, the finite sum, the Evjen sum (simple lattice\n"
           "only, empty otherwise) and the Ewald constant, printed as madelung prints them.\n"
           "\nExit status: 0 done; 1 a command refused or failed: a conversion error, a refused input or a\n"
           "file error ends the run at once (message on standard error, the log so far still written);\n"
           "a command that computed nothing (an index outside the lattice, no lattice yet, a scratch\n"
           "array shorter than the lattice) says why on standard error, the run goes on and ends with\n"
           "status 1; 2 bad usage; 130 interrupted by Ctrl+C (the commands before it written whole,\n"
           "nothing of the stopped one). On a terminal, long commands show a progress line on standard error.\n\n"
           "Example:\n"
           "  kalvoria-cli --a 2E-10 --b 2E-10 --c 2E-10 lattice size-fq 8 total-fq 0 pair-fq 0 7 1\n"
           "  kalvoria-cli --a 2.82E-10 --b 2.82E-10 --c 2.82E-10 --q 1.6E-19 --cells 2 2 2 \\\n"
           "      --charges alternating lattice energy 13 total-energy madelung\n";
}

// Prints the message and the usage line and returns the usage status, so callers can return or
// store it directly.
int UsageError(std::ostream& err, const std::string& message)
{
    err << ProgramName << ": " << message << "\n"
        << UsageLine << " (--help lists them)\n";
    return CliUsage;
}

// The cast to unsigned char keeps bytes above 127 in range for std::tolower; it lets --encoding
// accept UTF-8 or GB18030 in any letter case.
std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A checked command with its own slice of the arguments.
struct TInvocation {
    const TCliCommand* Command;
    TArgs Args;
};

// What the options ask for; Exit set when an option (help, version, a usage error) ends the run.
struct TOptions {
    // Copied into the session's set-up before any command runs.
    bool AutoClear = false;
    bool Gb18030 = false;
    // Pairs of set-up edit and value in command-line order, typed as one answer to the set-up
    // dialog by RunCommands.
    std::vector<std::pair<std::string, std::string>> TemplateTyped;
    // Lattice-shape edits and combo texts from --cells, --kind and --charges, typed as one answer
    // to the shape form.
    std::vector<std::pair<std::string, std::string>> ShapeTyped;
    // Set by --csv; a later --csv replaces an earlier one.
    std::optional<std::string> CsvPath;
    // Holds the status RunCli returns at once; empty means go on to the commands.
    std::optional<int> Exit;
};

// Reads the options before the first command; next is left at the first command.
TOptions ReadOptions(const TArgs& args, std::size_t& next, std::ostream& out, std::ostream& err)
{
    TOptions o;
    // i is an alias of next, so every step over a value also moves the caller's position, and when
    // the loop breaks next indexes the first command.
    std::size_t& i = next;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone '-' or any word not starting with '-' ends the options and is read as the first
        // command.
        if (arg.size() < 2 || arg[0] != '-')
            break; // the first command
        std::string option = arg;
        std::string value;
        bool hasValue = false;
        // Only a word starting with -- is split at '='; -h=x stays whole and ends as an unknown
        // option.
        if (const std::size_t eq = arg.find('='); arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            option = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Takes the inline value if there is one, else the next word whatever it looks like, so
        // --q -1.6E-19 passes a negative charge; fails only at the end of the arguments.
        const auto takeValue = [&]() -> bool {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        // Records the usage status in o and returns o, so each error branch ends the parse with a
        // single return.
        const auto usage = [&](const std::string& message) {
            o.Exit = UsageError(err, message);
            return o;
        };

        if (option == "-h" || option == "--help" || option == "--version" || option == "--autoclear") {
            if (hasValue)
                return usage("option '" + option + "' takes no value");
            if (option == "--autoclear") {
                o.AutoClear = true;
                continue;
            }
            if (option == "--version")
                out << ProgramName << " " << KALVORIA_VERSION << "\n";
            else
                PrintHelp(out);
            out.flush();
            // Help and version end the run; the status is failure only if writing them to out
            // failed.
            o.Exit = out ? CliOk : CliFailed;
            return o;
        }
        if (option == "--encoding") {
            if (!takeValue())
                return usage("option '--encoding' needs a value");
            const std::string encoding = Lowercase(value);
            if (encoding == "utf-8" || encoding == "utf8")
                o.Gb18030 = false;
            else if (encoding == "gb18030")
                o.Gb18030 = true;
            else
                return usage("unknown encoding '" + value + "' (utf-8 or gb18030)");
            continue;
        }
        if (option == "--csv") {
            if (!takeValue())
                return usage("option '--csv' needs a file name");
            o.CsvPath = value;
            continue;
        }
        if (option == "--cells") {
            // --cells takes exactly three following words and no =VALUE: with i at --cells, i + 3
            // must still be inside args, so the four words --cells 2 2 2 at the end pass and
            // --cells 2 2 fails.
            if (hasValue || i + 3 >= args.size())
                return usage("option '--cells' needs three values: --cells NA NB NC");
            // The three words are not checked here; the shape form converts them and may refuse
            // them.
            o.ShapeTyped.emplace_back("EditNA", args[++i]);
            o.ShapeTyped.emplace_back("EditNB", args[++i]);
            o.ShapeTyped.emplace_back("EditNC", args[++i]);
            continue;
        }
        if (option == "--kind" || option == "--charges") {
            if (!takeValue())
                return usage("option '" + option + "' needs a value");
            if (option == "--kind")
                o.ShapeTyped.emplace_back("ComboKind", KindChoice(value));
            else
                o.ShapeTyped.emplace_back("ComboCharges", ChargesChoice(value));
            continue;
        }
        // Anything left must be a template option; its value is stored with the dialog edit it is
        // typed into.
        const auto templ = std::find_if(std::begin(TemplateOptions), std::end(TemplateOptions),
                                        [&](const TTemplateOption& t) { return option == t.Option; });
        if (templ == std::end(TemplateOptions))
            return usage("unknown option '" + option + "'");
        if (!takeValue())
            return usage("option '" + option + "' needs a value");
        o.TemplateTyped.emplace_back(templ->Edit, value);
    }
    return o;
}

// Every command is checked before the first one runs; nullopt after a usage error.
std::optional<std::vector<TInvocation>> ReadCommands(const TArgs& args, std::size_t i, std::ostream& err)
{
    std::vector<TInvocation> invocations;
    while (i < args.size()) {
        // i moves past the name here, so args.size() - i below is the count of words still after
        // it and cannot underflow.
        const std::string& name = args[i++];
        const TCliCommand* command = FindCommand(name);
        if (!command) {
            if (IsOption(name))
                UsageError(err, "option '" + name + "' after a command: options go first");
            else
                UsageError(err, "unknown command '" + name + "'");
            return std::nullopt;
        }
        const std::size_t arity = Arity(*command);
        // Arguments are taken by count alone, so save lattice takes lattice as the file name; a
        // short tail is a usage error that names the expected parameters.
        if (args.size() - i < arity) {
            UsageError(err, std::string("'") + command->Name + "' needs " + command->Params);
            return std::nullopt;
        }
        const auto first = args.begin() + static_cast<std::ptrdiff_t>(i);
        // Copies exactly arity words; the loop continues at the word after them, which must be the
        // next command name.
        invocations.push_back({command, TArgs(first, first + static_cast<std::ptrdiff_t>(arity))});
        i += arity;
    }
    // A line with options only is a usage error here, after help and version have had their chance
    // to end the run.
    if (invocations.empty()) {
        UsageError(err, "no command given");
        return std::nullopt;
    }
    return invocations;
}

// Runs the commands until one fails, as the window would; the log keeps what was written.
int RunCommands(TSession& s, const TOptions& o, const std::vector<TInvocation>& invocations, std::ostream& err)
{
    try {
        if (!o.TemplateTyped.empty()) {
            // Through the set-up command itself, so the options convert exactly as its dialog does.
            s.FrmSetupCrystal.Answers.push_back({mrYes, o.TemplateTyped});
            Commands::Count(s.Context);
            s.DropUnusedAnswers();
        }
        if (!o.ShapeTyped.empty()) {
            // Through the lattice-shape form's command too: a refused shape is reported and ends the run.
            s.FrmLatticeShape.Answers.push_back({mrYes, o.ShapeTyped});
            Commands::SetupLatticeShape(s.Context);
            s.DropUnusedAnswers();
            // When shape options were given, any box shown so far, including one from the template
            // step, ends the run before any listed command, each box's text going to standard
            // error.
            if (!s.MessageBox.Shown.empty()) {
                for (const auto& shown : s.MessageBox.Shown)
                    err << shown.Text << "\n";
                return CliFailed;
            }
        }
        for (const TInvocation& invocation : invocations) {
            // Counted before the command, so only the boxes and refusals this command adds are
            // reported.
            const std::size_t shown = s.MessageBox.Shown.size();
            const std::size_t refused = s.Refusals.size();
            invocation.Command->Run(s, invocation.Args);
            s.DropUnusedAnswers();
            // Checked before the boxes, so a command stopped by Ctrl+C returns the interrupted
            // status even if it also showed a box.
            if (s.Interrupted())
                return CliInterrupted;
            // A new message box means the window would stop here: its texts are printed and the
            // remaining commands never run.
            if (s.MessageBox.Shown.size() > shown) {
                for (std::size_t k = shown; k < s.MessageBox.Shown.size(); ++k)
                    err << s.MessageBox.Shown[k].Text << "\n";
                return CliFailed;
            }
            // Where the window shows no box the run goes on, as the window would, and fails at its end.
            for (std::size_t k = refused; k < s.Refusals.size(); ++k)
                err << ProgramName << ": " << invocation.Command->Name << ": " << s.Refusals[k] << "\n";
        }
        // Refusals from any step, including the option set-up steps, turn an otherwise finished
        // run into a failure.
        if (!s.Refusals.empty())
            return CliFailed;
    } catch (const EInOutError& e) {
        // As the window's error box: the message, and why on a line of its own where that is known.
        err << ShortMessage(e.what()) << "\n";
        if (!e.Reason.empty())
            err << ShortMessage(e.Reason) << "\n";
        return CliFailed;
    } catch (const std::exception& e) {
        // As the window's error box would: the message, cut as there, and the command abandoned.
        err << ShortMessage(e.what()) << "\n";
        return CliFailed;
    }
    return CliOk;
}

// The log on standard output, as UTF-8 or as a record file's bytes.
bool WriteLog(const TSession& s, const TOptions& o, std::ostream& out, std::ostream& err)
{
    // Called whatever status RunCommands returned, so a failed or interrupted run still writes the
    // log it has.
    try {
        const std::string text = s.Log.Text();
        if (o.Gb18030) {
            // Converted to a record file's bytes, as save writes them; a conversion error is
            // caught below and ends with failure.
            const std::string bytes = RecordBytes(text);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        } else {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        out.flush();
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return false;
    }
    // The stream sets no exception on a failed write here, so its state is checked after the
    // flush.
    if (!out) {
        err << ProgramName << ": cannot write standard output\n";
        return false;
    }
    return true;
}

// The table of the last all-particle command, written as the window's 导出CSV writes it.
bool WriteCsv(const TSession& s, const std::string& path, std::ostream& err)
{
    // An empty table means no all-particle command ran; with --csv that is a failure, not a silent
    // no-op.
    if (s.Table.Empty()) {
        err << ProgramName << ": --csv: " << NoResultTableText << "\n";
        return false;
    }
    try {
        // The whole CSV text is built first and handed to WriteFileAtomic in one call.
        WriteFileAtomic(path, ResultTableCsv(s.Table));
    } catch (const EInOutError& e) {
        err << ShortMessage(e.what()) << "\n";
        if (!e.Reason.empty())
            err << ShortMessage(e.Reason) << "\n";
        return false;
    }
    return true;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const TCliTerminal& terminal)
{
    // Shared position: ReadOptions leaves it at the first command, where ReadCommands starts.
    std::size_t next = 0;
    const TOptions options = ReadOptions(args, next, out, err);
    if (options.Exit)
        return *options.Exit;
    // All commands are checked before the session exists, so a usage error anywhere runs nothing.
    const auto invocations = ReadCommands(args, next, err);
    if (!invocations)
        return CliUsage;

    TSession s;
    s.Setup.AutoClear = options.AutoClear;
    // Commands report progress through this background and leave their table where --csv reads it.
    s.Context.Background = &s.Background;
    s.Context.Table = &s.Table;
    // The stop flag comes from the terminal; Interrupted() reads it after each command.
    s.Background.Stop = terminal.Interrupted;
    // Progress goes to standard error, leaving standard output for the log; the callbacks are
    // installed only when the terminal wants a progress line.
    TProgressLine line(err);
    if (terminal.ProgressLine) {
        s.Background.Told = [&line](const std::string& what, long long done, long long total) {
            line.Told(what, done, total);
        };
        s.Background.Ended = [&line] { line.End(); };
    }
    int status = RunCommands(s, options, *invocations, err);
    // A failed log write overrides every other status, interruption included.
    if (!WriteLog(s, options, out, err))
        return CliFailed;
    // The CSV is skipped after an interrupt; a CSV failure turns success into failure and keeps
    // any other status.
    if (options.CsvPath && status != CliInterrupted && !WriteCsv(s, *options.CsvPath, err))
        status = CliFailed;
    if (status == CliInterrupted) {
        // The stopped command wrote nothing; the log above is that of the commands before it.
        err << ProgramName << ": interrupted";
        // Names the stopped step when the background recorded one.
        if (!s.Background.Stopped.empty())
            err << " (" << s.Background.Stopped << " stopped, nothing of it written)";
        err << "\n";
    }
    return status;
}
