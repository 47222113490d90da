#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace oskit::ui {

// An incremental simplex solver for linear equalities and inequalities with strengths (the
// Cassowary algorithm): required constraints hold exactly or are refused; the others are met as
// well as their weighted errors allow, stronger first.
class ConstraintSolver {
public:
    using Variable = int;
    using ConstraintId = int;
    enum class Relation { LessOrEqual, Equal, GreaterOrEqual };
    struct Term {
        Variable variable;
        double coefficient;
    };
    // Σ coefficient·variable + constant, related to zero.
    struct Expression {
        std::vector<Term> terms;
        double constant = 0;
    };
    // Strengths: required, or any positive weight below it.
    static constexpr double kRequired = 1.0e15;

    Variable addVariable();
    // Adds `expression relation 0`. A required constraint that cannot hold together with the
    // required ones already there is refused (nullopt) and changes nothing.
    std::optional<ConstraintId> addConstraint(const Expression& expression, Relation relation,
                                              double strength);
    void removeConstraint(ConstraintId id);
    // The variable's value in the current solution.
    double value(Variable variable) const;

private:
    enum class SymbolType : std::uint8_t { Invalid, External, Slack, Error, Dummy };
    struct Symbol {
        std::uint64_t id = 0;
        SymbolType type = SymbolType::Invalid;
        bool valid() const { return type != SymbolType::Invalid; }
        bool operator<(const Symbol& o) const { return id < o.id; }
        bool operator==(const Symbol& o) const { return id == o.id; }
    };
    struct Row {
        std::map<Symbol, double> cells;
        double constant = 0;
        void add(const Symbol& symbol, double coefficient);
        void add(const Row& row, double coefficient);
        void reverseSign();
        // Rearranges "0 = row" into "symbol = ..." (symbol must be in the row).
        void solveFor(const Symbol& symbol);
        void solveFor(const Symbol& lhs, const Symbol& rhs);
        double coefficientFor(const Symbol& symbol) const;
        void substitute(const Symbol& symbol, const Row& row);
    };
    struct Tag {
        Symbol marker;
        Symbol other;
        double strength = 0;
    };

    Symbol newSymbol(SymbolType type);
    Row createRow(const Expression& expression, Relation relation, double strength, Tag& tag);
    Symbol chooseSubject(const Row& row, const Tag& tag) const;
    bool addWithArtificialVariable(const Row& row);
    void substitute(const Symbol& symbol, const Row& row);
    bool optimize(Row& objective);
    Symbol enteringSymbol(const Row& objective) const;
    std::map<Symbol, Row>::iterator leavingRow(const Symbol& entering);
    std::map<Symbol, Row>::iterator markerLeavingRow(const Symbol& marker);
    void removeMarkerEffects(const Symbol& marker, double strength);

    std::uint64_t m_nextSymbol = 1;
    std::vector<Symbol> m_variables;  // by Variable index
    std::map<Symbol, Row> m_rows;
    std::map<ConstraintId, Tag> m_constraints;
    Row m_objective;
    std::optional<Row> m_artificial;
    ConstraintId m_nextConstraint = 1;
};

}  // namespace oskit::ui
