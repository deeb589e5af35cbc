#pragma once
// A child process started with fork+exec, its standard input and output on pipes
// (standard error inherited, so that its messages reach the test log).

#include <sys/types.h>

#include <string>
#include <vector>

namespace vendrisa::prova
{

class ProcessoFiglio
{
public:
    // Throws std::runtime_error when the process cannot be started.
    explicit ProcessoFiglio(const std::vector<std::string>& argomenti);
    ~ProcessoFiglio(); // kills and reaps the child if it is still there
    ProcessoFiglio(const ProcessoFiglio&) = delete;
    ProcessoFiglio& operator=(const ProcessoFiglio&) = delete;

    // One byte of the child's output; -1 at end of output.
    int leggiByte();
    // Everything the child writes until it closes its output (or dies).
    std::string leggiTutto();
    void scrivi(const std::string& dati);
    void uccidi(); // SIGKILL
    // Waits for the end and gives the waitpid status.
    int attendi();

private:
    pid_t pid_ = -1;
    int uscita_ = -1;   // read end of the child's standard output
    int ingresso_ = -1; // write end of the child's standard input
    bool finito_ = false;
    int stato_ = 0;
};

// Runs a program to its end: exit code (or 128 + signal) and standard output.
struct EsitoProgramma {
    int codice;
    std::string uscita;
};
EsitoProgramma EseguiProgramma(const std::vector<std::string>& argomenti);

} // namespace vendrisa::prova
