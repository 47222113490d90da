/*
 * Solves linear constraints incrementally with a simplex tableau. m_rows maps each basic symbol to
 * a Row that expresses it as a constant plus a weighted sum of parametric symbols. m_objective
 * sums error symbols weighted by their strengths. addConstraint turns an expression into a row
 * with slack, error or dummy markers, picks a symbol to make basic, substitutes it out of every
 * other row and then minimises the objective. removeConstraint takes the marker's weight out of
 * the objective, pivots the marker out of the tableau and reoptimises. All pivots go through
 * substitute, which keeps the rows, the objective and any artificial objective in terms of the
 * same parametric symbols.
 */
#include "oskit/ui/ConstraintSolver.h"

#include <cmath>
#include <limits>

namespace oskit::ui {

namespace {
bool nearZero(double x) {
    // The tolerance for dropping coefficients and for judging a constant to be zero.
    return std::abs(x) < 1.0e-8;
}
}  // namespace

// --- rows

void ConstraintSolver::Row::add(const Symbol& symbol, double coefficient) {
    // operator[] inserts a zero cell, and a sum that comes out near zero is erased, so cells holds
    // only non-zero coefficients.
    double& c = cells[symbol];
    c += coefficient;
    if (nearZero(c)) {
        cells.erase(symbol);
    }
}

void ConstraintSolver::Row::add(const Row& row, double coefficient) {
    // Adds coefficient times row: {1 + x} plus -1 times {2 + 3x} gives {-1 - 2x}.
    constant += row.constant * coefficient;
    for (const auto& [symbol, c] : row.cells) {
        add(symbol, c * coefficient);
    }
}

void ConstraintSolver::Row::reverseSign() {
    constant = -constant;
    for (auto& [symbol, c] : cells) {
        c = -c;
    }
}

void ConstraintSolver::Row::solveFor(const Symbol& symbol) {
    // Reads the row as 0 = constant + sum and rewrites it for symbol, which must be present (at
    // throws otherwise): 0 = 6 + 2x - 4y becomes x = -3 + 2y.
    const double factor = -1.0 / cells.at(symbol);
    cells.erase(symbol);
    constant *= factor;
    for (auto& [s, c] : cells) {
        c *= factor;
    }
}

void ConstraintSolver::Row::solveFor(const Symbol& lhs, const Symbol& rhs) {
    // The row currently defines lhs; moving lhs across first lets rhs be solved: lhs = 4 + 2rhs
    // becomes rhs = -2 + 0.5lhs.
    add(lhs, -1.0);
    solveFor(rhs);
}

double ConstraintSolver::Row::coefficientFor(const Symbol& symbol) const {
    auto it = cells.find(symbol);
    return it == cells.end() ? 0.0 : it->second;
}

void ConstraintSolver::Row::substitute(const Symbol& symbol, const Row& row) {
    auto it = cells.find(symbol);
    if (it == cells.end()) {
        return;
    }
    // The symbol is replaced by its defining row, scaled by its coefficient here.
    const double c = it->second;
    cells.erase(it);
    add(row, c);
}

// --- solver

ConstraintSolver::Symbol ConstraintSolver::newSymbol(SymbolType type) {
    return Symbol{m_nextSymbol++, type};
}

ConstraintSolver::Variable ConstraintSolver::addVariable() {
    m_variables.push_back(newSymbol(SymbolType::External));
    // A Variable is its index into m_variables.
    return static_cast<Variable>(m_variables.size() - 1);
}

double ConstraintSolver::value(Variable variable) const {
    if (variable < 0 || variable >= static_cast<Variable>(m_variables.size())) {
        return 0;
    }
    auto it = m_rows.find(m_variables[variable]);
    // A variable that is not basic is parametric and so sits at zero.
    return it == m_rows.end() ? 0.0 : it->second.constant;
}

ConstraintSolver::Row ConstraintSolver::createRow(const Expression& expression, Relation relation,
                                                  double strength, Tag& tag) {
    Row row;
    row.constant = expression.constant;
    for (const Term& term : expression.terms) {
        // Terms with a zero coefficient or an unknown variable are dropped.
        if (nearZero(term.coefficient) || term.variable < 0 ||
            term.variable >= static_cast<Variable>(m_variables.size())) {
            continue;
        }
        const Symbol& symbol = m_variables[term.variable];
        auto basic = m_rows.find(symbol);
        if (basic != m_rows.end()) {
            // Variables that are already basic are replaced by their rows, so the new row holds
            // only parametric symbols.
            row.add(basic->second, term.coefficient);
        } else {
            row.add(symbol, term.coefficient);
        }
    }
    const bool required = strength >= kRequired;
    // A required equality gets one dummy marker. A weaker one gets two error symbols of opposite
    // sign, both weighted by strength in the objective. An inequality gets a slack of sign +1 for
    // LessOrEqual or -1 otherwise, plus an error symbol when not required.
    if (relation == Relation::Equal) {
        if (required) {
            tag.marker = newSymbol(SymbolType::Dummy);
            row.add(tag.marker, 1.0);
        } else {
            tag.marker = newSymbol(SymbolType::Error);
            tag.other = newSymbol(SymbolType::Error);
            row.add(tag.marker, -1.0);
            row.add(tag.other, 1.0);
            m_objective.add(tag.marker, strength);
            m_objective.add(tag.other, strength);
        }
    } else {
        const double sign = relation == Relation::LessOrEqual ? 1.0 : -1.0;
        tag.marker = newSymbol(SymbolType::Slack);
        row.add(tag.marker, sign);
        if (!required) {
            tag.other = newSymbol(SymbolType::Error);
            row.add(tag.other, -sign);
            m_objective.add(tag.other, strength);
        }
    }
    if (row.constant < 0) {
        // A negative constant is flipped so that the value of whichever symbol becomes basic
        // starts non-negative.
        row.reverseSign();
    }
    return row;
}

// Prefers any external symbol; otherwise a slack or error marker with a negative coefficient;
// otherwise no valid symbol.
ConstraintSolver::Symbol ConstraintSolver::chooseSubject(const Row& row, const Tag& tag) const {
    for (const auto& [symbol, c] : row.cells) {
        if (symbol.type == SymbolType::External) {
            return symbol;
        }
    }
    for (const Symbol& s : {tag.marker, tag.other}) {
        if ((s.type == SymbolType::Slack || s.type == SymbolType::Error) && row.coefficientFor(s) < 0) {
            return s;
        }
    }
    return {};
}

std::optional<ConstraintSolver::ConstraintId> ConstraintSolver::addConstraint(const Expression& expression,
                                                                              Relation relation,
                                                                              double strength) {
    // Kept to undo a refused constraint: the solver state is small.
    const auto rows = m_rows;
    const auto objective = m_objective;
    const auto next = m_nextSymbol;
    Tag tag;
    tag.strength = std::min(strength, kRequired);
    Row row = createRow(expression, relation, tag.strength, tag);
    Symbol subject = chooseSubject(row, tag);
    bool ok = true;
    if (!subject.valid()) {
        bool allDummies = true;
        for (const auto& [symbol, c] : row.cells) {
            allDummies = allDummies && symbol.type == SymbolType::Dummy;
        }
        if (allDummies) {
            // Redundant (0 = 0) is fine, a contradiction is not.
            ok = nearZero(row.constant);
            subject = tag.marker;
        }
    }
    if (ok && !subject.valid()) {
        // No usable subject: an artificial variable must first be driven to zero.
        ok = addWithArtificialVariable(row);
    } else if (ok) {
        row.solveFor(subject);
        substitute(subject, row);
        m_rows[subject] = std::move(row);
    }
    if (!ok) {
        m_rows = rows;
        m_objective = objective;
        m_nextSymbol = next;
        return std::nullopt;
    }
    // Ids are given out only on success; a refusal restores the rows, the objective and the symbol
    // counter.
    const ConstraintId id = m_nextConstraint++;
    m_constraints[id] = tag;
    optimize(m_objective);
    return id;
}

bool ConstraintSolver::addWithArtificialVariable(const Row& row) {
    const Symbol art = newSymbol(SymbolType::Slack);
    // The row enters under a new slack symbol and its copy becomes a temporary objective; the row
    // is feasible only if that objective reaches zero.
    m_rows[art] = row;
    m_artificial = row;
    optimize(*m_artificial);
    const bool success = nearZero(m_artificial->constant);
    m_artificial.reset();
    auto it = m_rows.find(art);
    if (it != m_rows.end()) {
        Row basic = std::move(it->second);
        m_rows.erase(it);
        // If the artificial symbol is still basic, it is pivoted out through any slack or error
        // symbol in its row. An empty row needs no pivot, and a row with only other symbols
        // refuses the constraint.
        if (basic.cells.empty()) {
            return success;
        }
        Symbol entering;
        for (const auto& [symbol, c] : basic.cells) {
            if (symbol.type == SymbolType::Slack || symbol.type == SymbolType::Error) {
                entering = symbol;
                break;
            }
        }
        if (!entering.valid()) {
            return false;
        }
        basic.solveFor(art, entering);
        substitute(entering, basic);
        m_rows[entering] = std::move(basic);
    }
    // The artificial symbol is finally removed from every row and from the objective.
    for (auto& [symbol, r] : m_rows) {
        r.cells.erase(art);
    }
    m_objective.cells.erase(art);
    return success;
}

void ConstraintSolver::substitute(const Symbol& symbol, const Row& row) {
    for (auto& [s, r] : m_rows) {
        r.substitute(symbol, row);
    }
    m_objective.substitute(symbol, row);
    if (m_artificial) {
        m_artificial->substitute(symbol, row);
    }
}

ConstraintSolver::Symbol ConstraintSolver::enteringSymbol(const Row& objective) const {
    for (const auto& [symbol, c] : objective.cells) {
        // Takes the first non-dummy symbol in map order whose objective coefficient is negative,
        // since raising it lowers the objective.
        if (symbol.type != SymbolType::Dummy && c < 0) {
            return symbol;
        }
    }
    return {};
}

std::map<ConstraintSolver::Symbol, ConstraintSolver::Row>::iterator ConstraintSolver::leavingRow(
    const Symbol& entering) {
    // Ratio test over restricted rows only. Constants 6 and 4 with coefficients -2 and -1 give
    // ratios 3 and 4, so the first row leaves.
    double ratio = std::numeric_limits<double>::max();
    auto found = m_rows.end();
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (it->first.type == SymbolType::External) {
            continue;
        }
        const double c = it->second.coefficientFor(entering);
        if (c < 0) {
            const double r = -it->second.constant / c;
            if (r < ratio) {
                ratio = r;
                found = it;
            }
        }
    }
    return found;
}

bool ConstraintSolver::optimize(Row& objective) {
    // Each pivot lowers the objective; the bound only guards against cycling on degenerate input.
    for (int guard = 0; guard < 100000; ++guard) {
        const Symbol entering = enteringSymbol(objective);
        if (!entering.valid()) {
            return true;
        }
        auto leaving = leavingRow(entering);
        if (leaving == m_rows.end()) {
            return false;  // unbounded: cannot happen for well-formed layouts
        }
        const Symbol leavingSymbol = leaving->first;
        // Pivot: the entering symbol takes the leaving row's place after being solved for and
        // substituted everywhere.
        Row row = std::move(leaving->second);
        m_rows.erase(leaving);
        row.solveFor(leavingSymbol, entering);
        substitute(entering, row);
        m_rows[entering] = std::move(row);
    }
    return false;
}

std::map<ConstraintSolver::Symbol, ConstraintSolver::Row>::iterator ConstraintSolver::markerLeavingRow(
    const Symbol& marker) {
    // Picks a restricted row with a negative coefficient and the least ratio, else one with a
    // positive coefficient, else an external row.
    const double dmax = std::numeric_limits<double>::max();
    double r1 = dmax, r2 = dmax;
    auto first = m_rows.end(), second = m_rows.end(), third = m_rows.end();
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        const double c = it->second.coefficientFor(marker);
        if (c == 0.0) {
            continue;
        }
        if (it->first.type == SymbolType::External) {
            third = it;
        } else if (c < 0) {
            const double r = -it->second.constant / c;
            if (r < r1) {
                r1 = r;
                first = it;
            }
        } else {
            const double r = it->second.constant / c;
            if (r < r2) {
                r2 = r;
                second = it;
            }
        }
    }
    if (first != m_rows.end()) {
        return first;
    }
    if (second != m_rows.end()) {
        return second;
    }
    return third;
}

void ConstraintSolver::removeMarkerEffects(const Symbol& marker, double strength) {
    auto it = m_rows.find(marker);
    if (it != m_rows.end()) {
        // Takes the error symbol's weighted term back out of the objective, through its row when
        // it is basic.
        m_objective.add(it->second, -strength);
    } else {
        m_objective.add(marker, -strength);
    }
}

void ConstraintSolver::removeConstraint(ConstraintId id) {
    auto found = m_constraints.find(id);
    if (found == m_constraints.end()) {
        return;
    }
    const Tag tag = found->second;
    m_constraints.erase(found);
    for (const Symbol& s : {tag.marker, tag.other}) {
        if (s.type == SymbolType::Error) {
            removeMarkerEffects(s, tag.strength);
        }
    }
    // A basic marker's row is simply dropped. Otherwise the marker is pivoted into the basis and
    // its row is discarded without being stored; if no row mentions the marker, nothing else
    // changes.
    auto it = m_rows.find(tag.marker);
    if (it != m_rows.end()) {
        m_rows.erase(it);
    } else {
        auto leaving = markerLeavingRow(tag.marker);
        if (leaving != m_rows.end()) {
            const Symbol leavingSymbol = leaving->first;
            Row row = std::move(leaving->second);
            m_rows.erase(leaving);
            row.solveFor(leavingSymbol, tag.marker);
            substitute(tag.marker, row);
        }
    }
    // The remaining constraints are reoptimised without the removed one.
    optimize(m_objective);
}

}  // namespace oskit::ui
