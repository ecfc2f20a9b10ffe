#pragma once

// The benchmarks' option --instruction_set=NAME, NAME one of the sets of this build in lower case
// without the hyphen (baseline, avx2, avx512 on x86-64; neon on 32-bit ARM): the loops' copies for
// that set are measured, in place of the best the processor runs.

// Takes --instruction_set=NAME out of the arguments and selects that set before anything chooses
// one. False, with the reason and the sets of this build on standard error after the program's
// name, for a name of no set and for a set the processor does not run.
bool SelectInstructionSetFromArguments(int& argc, char** argv, const char* program);
