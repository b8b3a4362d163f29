// Neumaier's compensated sum (Z. Angew. Math. Mech. 54, 39, 1974): the
// rounding error of every addition is kept apart and added at the end, so
// a sum of positive terms is within a few units in the last place of the
// exact sum of its terms, whatever their number.
#ifndef NETSTRAIN_SUMS_COMPENSATED_SUM_HPP
#define NETSTRAIN_SUMS_COMPENSATED_SUM_HPP

namespace netstrain {

// The running sum and the rounding errors of its additions. O(1) per term.
struct CompensatedSum {
    double sum = 0.0;
    double compensation = 0.0;

    void add(double term) {
        const double total = sum + term;
        // |sum| >= |term|, written without fabs: the smaller addend's low
        // bits are the ones the addition lost.
        if (sum >= term || sum <= -term) {
            compensation += (sum - total) + term;
        } else {
            compensation += (term - total) + sum;
        }
        sum = total;
    }
    // Adds another sum's running sum and then its compensation.
    void add(const CompensatedSum& other) {
        add(other.sum);
        add(other.compensation);
    }
    double value() const { return sum + compensation; }
};

}  // namespace netstrain

#endif  // NETSTRAIN_SUMS_COMPENSATED_SUM_HPP
