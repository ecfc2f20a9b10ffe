/*
 * Takes the first argument that carries the flag out of argv and hands the set it names to
 * SelectInstructionSet. Both the lookup and the error's list of sets spell names through FlagName,
 * so what is printed is what is accepted. An unknown name and an exception from the selection end
 * in the same message and a false result.
 */
#include "InstructionSetOption.h"

#include "InstructionSet.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kInstructionSetFlag = "--instruction_set=";

// The option's name for a set: its name in lower case without the hyphen (AVX-512: avx512).
std::string FlagName(TInstructionSet set)
{
    std::string name;
    for (const char c : std::string_view(InstructionSetName(set)))
        if (c != '-')
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::optional<TInstructionSet> InstructionSetNamed(std::string_view name)
{
    for (const TInstructionSet set : InstructionSets())
        if (FlagName(set) == name)
            return set;
    return std::nullopt;
}

} // namespace

bool SelectInstructionSetFromArguments(int& argc, char** argv, const char* program)
{
    const auto flag = std::find_if(argv + 1, argv + argc, [](const char* argument) {
        return std::string_view(argument).starts_with(kInstructionSetFlag);
    });
    if (flag == argv + argc)
        return true;
    const std::string_view name = std::string_view(*flag).substr(kInstructionSetFlag.size());
    // Only pointers move, so name still views the same characters. {prog, flag, 5} becomes {prog,
    // 5, flag}, and the smaller argc then hides the flag while the others keep their order.
    std::rotate(flag, flag + 1, argv + argc);
    --argc;
    const std::optional<TInstructionSet> set = InstructionSetNamed(name);
    try {
        if (!set)
            throw std::invalid_argument("no instruction set is called \"" + std::string(name) + "\"");
        SelectInstructionSet(*set);
        return true;
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << "; the sets of this build:";
        for (const TInstructionSet known : InstructionSets())
            std::cerr << ' ' << FlagName(known) << (ProcessorRuns(known) ? "" : " (not on this processor)");
        std::cerr << '\n';
        return false;
    }
}
