#pragma once
// Aperture macros: the definition is kept as its statements; an aperture that uses the macro
// evaluates them with its parameters into elements relative to the flash point.

#include "vxip/vxinputsink.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Evaluates a macro expression: numbers, $n variables, unary + and -, x (or X) and /, then + and
// -, each left to right, parentheses first. Undefined variables read as 0 and set *undefinedVar.
bool VXEvalMacroExpr(std::string_view expr, std::span<const double> vars,
                     std::span<const unsigned char> defined, double* out, std::string* err,
                     bool* undefinedVar = nullptr);

class VXApertureMacro {
public:
    // body: the statements between the name and the closing '%', each ended by '*'.
    bool Parse(std::string_view name, std::string_view body, std::string* err);
    const std::string& Name() const { return m_name; }

    // Evaluates with the aperture's parameters (in the file units `units`) into elements in
    // nanometres. Warnings (undefined variables) are appended to *warnings.
    bool Evaluate(std::span<const double> params, int units, std::vector<VXApElement>* out,
                  std::vector<std::string>* warnings, std::string* err) const;

private:
    struct Statement {
        int primitive = -1;          // -1: assignment to variable `var`
        int var = 0;
        std::vector<std::string> args;
    };
    std::string m_name;
    std::vector<Statement> m_statements;
};
