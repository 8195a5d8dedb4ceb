#include "physics/exact_solution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "physics/gauss_legendre.h"
#include "physics/roots.h"

namespace ph::exact {

namespace {

constexpr double kPi = std::numbers::pi;
const double kSqrtPi = std::sqrt(kPi);

// ---------------------------------------------------------------------------
// Quadrature. Long after the pulse the two terms of the rate and the
// gradient agree in their leading digits; their difference is then the
// integral of the slope over [s, s + to], a short interval far from the
// singularity at 0, which a Gauss-Legendre rule of 12 nodes integrates to
// rounding. (The rise has a series of its own there, LateRise.)

struct GaussRule {
  std::array<double, 12> node{};    // on [-1, 1]
  std::array<double, 12> weight{};
};

GaussRule makeGaussRule() {
  GaussRule r;
  constexpr int n = 12;
  for (int i = 0; i < n / 2; ++i) {
    const physics::LegendreNode g = physics::legendreNode(n, i);
    r.node[i] = -g.x;
    r.node[n - 1 - i] = g.x;
    r.weight[i] = r.weight[n - 1 - i] = g.weight;
  }
  return r;
}

const GaussRule& gaussRule() {
  static const GaussRule rule = makeGaussRule();
  return rule;
}

// The integral over [lo, lo + length], with the length as given: formed
// as (lo + length) - lo it would keep only the digits of the length that
// lo leaves, a relative error of ulp(lo)/length.
template <typename F>
double integrate(double lo, double length, const F& f) {
  const GaussRule& g = gaussRule();
  const double half = 0.5 * length, mid = lo + half;
  double sum = 0;
  for (std::size_t i = 0; i < g.node.size(); ++i) sum += g.weight[i] * f(mid + half * g.node[i]);
  return sum * half;
}

// ---------------------------------------------------------------------------
// The terms of one flux step per unit q0/k, at the time x since it was
// switched on, with c = z²/(4a).

// The rise's and the rate's terms with their factors that depend on x
// alone given: RiseAtMoment takes those once for many depths.
double riseTerm(double rootAx, double c, double x) {  // rootAx = sqrt(a·x)
  return 2.0 * rootAx * ierfc(std::sqrt(c / x));
}
double rateTerm(double rootAOverPiX, double c, double x) {  // rootAOverPiX = sqrt(a/(pi·x))
  return rootAOverPiX * std::exp(-c / x);
}

struct Terms {
  double a, c;

  double rise(double x) const {  // 2·sqrt(a·x)·ierfc(sqrt(c/x))
    return x > 0 ? riseTerm(std::sqrt(a * x), c, x) : 0.0;
  }
  double rate(double x) const {  // d rise / dx
    return x > 0 ? rateTerm(std::sqrt(a / (kPi * x)), c, x) : 0.0;
  }
  double rateSlope(double x) const {
    return x > 0 ? std::sqrt(a / kPi) * std::exp(-c / x) * (c - 0.5 * x) / (x * x * std::sqrt(x)) : 0.0;
  }
  double depthErfc(double x) const {  // erfc(sqrt(c/x)); minus the gradient
    return x > 0 ? std::erfc(std::sqrt(c / x)) : 0.0;
  }
  double depthErfcSlope(double x) const {
    return x > 0 ? std::sqrt(c / kPi) * std::exp(-c / x) / (x * std::sqrt(x)) : 0.0;
  }
};

// Whether the difference of the two steps' terms at s + to and s is better
// taken as an integral: the interval is short against s, and exp(-c/x)
// changes by less than a factor e over it.
bool integrateDifference(const Terms& f, double to, double s) {
  return s >= 4.0 * to && f.c * to <= s * s;
}

// Whether a rise is LateRise's series: as long as exp(-c/x) changes by less
// than a factor e over [s, s + to], and from `pulses` pulse lengths after
// the pulse on. A single rise builds the series at each call, which costs
// more than the two steps' difference (two ierfc) until four pulse lengths,
// where that difference begins to cancel; a map builds it once for many
// depths, and there the series (one exp a depth, within 6 ulp where the
// difference loses up to 3 bits) pays from one pulse length on.
constexpr double kSeriesForOneRise = 4.0, kSeriesForAMap = 1.0;
bool riseBySeries(const Terms& f, double to, double s, double pulses) {
  return s >= pulses * to && f.c * to <= s * s;
}

// One quantity of the field per unit q0/k: during the pulse the one step's
// term; after it the difference of the two steps' terms, or the integral of
// the term's slope over the pulse where that difference would cancel (the
// rate and the gradient; the rise has LateRise there).
template <double (Terms::*term)(double) const, double (Terms::*slope)(double) const>
double stepsTerm(const Terms& f, double to, Moment m) {
  if (!m.afterPulse) return (f.*term)(m.offset);
  const double s = m.offset;
  if (integrateDifference(f, to, s)) {
    return integrate(s, to, [&](double x) { return (f.*slope)(x); });
  }
  return (f.*term)(to + s) - (f.*term)(s);
}

// ---------------------------------------------------------------------------
// Root finding, on the shared states.

namespace roots = ph::physics::roots;

// The root in u = log(x) of g, a function of x that is positive below the
// root and negative above it on [lo, hi]; Brent's steps to the last bits.
template <typename G>
double logRoot(double lo, double hi, const G& g) {
  const auto inLog = [&](double u) { return g(std::exp(u)); };
  return std::exp(roots::brent(inLog, std::log(lo), std::log(hi), roots::Tolerance{0, 0}).x);
}

// Newton steps in u = log(x) on F(u) = log(rise(x)) - log(target), kept
// inside the bracket [lo, hi] (F(lo) < 0 < F(hi) when rising, the other way
// round when falling) by bisection in u. log-log is nearly straight both
// where the rise grows as sqrt(t) and in its exponential onset, so the
// steps need no halving rule.
template <typename Rise, typename Rate>
double logNewton(double lo, double hi, double target, bool rising, const Rise& rise, const Rate& rate) {
  const double lt = std::log(target);
  const auto fdf = [&](double u) {
    const double x = std::exp(u);
    const double r = rise(x);
    // A rise that underflows reads as far below the target (and a
    // bisection follows, the slope being 0).
    if (!(r > 0)) return roots::Slope{-std::numeric_limits<double>::max(), 0.0};
    return roots::Slope{std::log(r) - lt, x * rate(x) / r};
  };
  const double ulo = std::log(lo), uhi = std::log(hi);
  roots::SafeNewton s(fdf, ulo, uhi, rising ? -1.0 : 1.0, rising ? 1.0 : -1.0, roots::midpoint(ulo, uhi),
                      roots::SafeNewton::Guard::kBracket);
  // Stopped on the step, or on the bracket as it was before the step.
  const auto small = [&](double width) {
    return width <= 4.0 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(s.root()));
  };
  for (int it = 0; it < roots::kMaxIterations && s.value() != 0; ++it) {
    const double width = s.upper() - s.lower();
    s.step(fdf);
    if (small(std::fabs(s.lastStep())) || small(width)) break;
  }
  return std::exp(s.root());
}

// Moves x by factor until done(x): the outward search for a bracket. Within
// the accepted inputs a few steps suffice; the bound turns a value no bracket
// exists for (a NaN from outside them) into an error instead of a hang.
template <typename Done>
double widen(double x, double factor, const Done& done) {
  if (const auto found = roots::scaleUntil(x, factor, done, 3999)) return *found;
  throw std::domain_error("the exact solution found no bracket for a search");
}

}  // namespace

namespace {

// ierfc(x)·exp(x²) on [0, 6) in 24 pieces of 0.25, each a polynomial of
// degree 12 in x less the piece's middle: Chebyshev fits of the function's
// 50-digit values, within 1e-18 of it relative. The function is smooth and
// positive there (from 1/sqrt(pi) down to about 1/(2·sqrt(pi)·x²)), so the
// pieces hold nothing that cancels; the factor exp(-x²) is taken from x²
// split into its double and the rounding error of that double.
// tools/ierfc_fit/ierfc_fit.py writes the table.
constexpr double kScaledIerfc[24][13] = {
    {0.4550368529124874, -0.759462631854029, 0.8151408768432212, -0.6915342254504867, 0.5002063621381848, -0.3207567945878578, 0.18671767840138928, -0.1002504497034162, 0.05021508428424227, -0.023667035444514144, 0.010566945721157992, -0.004529785798778459, 0.0018413855260582248},
    {0.30699312113477145, -0.45561239225021427, 0.44313159517571254, -0.34482949345630254, 0.2307655334274273, -0.13779991670562666, 0.07508122377869612, -0.03788889058088741, 0.01789969556638562, -0.007980384441978546, 0.003379095814503002, -0.0013757665523139151, 0.0005326465839389024},
    {0.21618090800190473, -0.2865877458709816, 0.25324447483444595, -0.18106921468996726, 0.112245520299019, -0.062473227267771284, 0.031882952437466555, -0.015131025264761695, 0.0067451925538746845, -0.0028458664815305353, 0.0011431714309773169, -0.0004422135269699374, 0.00016310341160242724},
    {0.1579169482454209, -0.1879569237731824, 0.1513715881893072, -0.09965683066275469, 0.05731452871125077, -0.02976833028168135, 0.014243381818540037, -0.00636193147232071, 0.0026778652438562275, -0.0010697690978996599, 0.000407862643355651, -0.00014997548037578166, 5.2716163964582656e-05},
    {0.1190292440506359, -0.12788228043906513, 0.09419092260732352, -0.05723908848357297, 0.030596961132872975, -0.014850911731747341, 0.006669692553574306, -0.0028064742152714354, 0.0011163056029928784, -0.00042253638700244435, 0.00015299411828620035, -5.350826967421884e-05, 1.7932304294595198e-05},
    {0.09215773498733389, -0.08986211864695719, 0.06075505683510165, -0.03416998321478083, 0.01701150776323944, -0.007728662337524708, 0.003262299533866562, -0.0012946031235933808, 0.00048706576924140274, -0.00017482316236519657, 6.0159336702539816e-05, -2.002550601958036e-05, 6.402192741829364e-06},
    {0.07301511833209168, -0.06496207478418799, 0.040466865139877864, -0.02112297088265369, 0.00981549625109585, -0.004181412878084528, 0.00166126652478434, -0.0006225019842030944, 0.00022175615199559142, -7.554618297685688e-05, 2.4726205174360032e-05, -7.839743700015947e-06, 2.3924915706975787e-06},
    {0.05900836136399919, -0.04814863004967349, 0.027738041384860586, -0.013476078318597777, 0.005858204166221668, -0.0023443860346214363, 0.0008780403948401863, -0.00031108323104854936, 0.00010504842151476251, -3.4000369909181045e-05, 1.059378445489035e-05, -3.201983020926468e-06, 9.334140747006595e-07},
    {0.048515058745865376, -0.0364813649427267, 0.01950721698843651, -0.008846140875774984, 0.0036057866451134307, -0.0013581517895367196, 0.00048029047378596106, -0.00016111233362205084, 5.163492317646081e-05, -1.589482325430028e-05, 4.719057246423861e-06, -1.3609143917806738e-06, 3.7924674628447846e-07},
    {0.04048856456110296, -0.028185010539667613, 0.014037729090495337, -0.00595860614638333, 0.002282641261500026, -0.0008107938747648788, 0.0002711780204093077, -8.625096860191243e-05, 2.626792212260233e-05, -7.699075346028711e-06, 2.1802252169674445e-06, -6.004657462388381e-07, 1.6009024947627114e-07},
    {0.034234752864461634, -0.022155102007593415, 0.010312362958990559, -0.00410846682935994, 0.0014825459257921199, -0.0004975601925975051, 0.00015765320179320495, -4.7613496349780477e-05, 1.3797415107173087e-05, -3.854864641298938e-06, 1.0422750266255033e-06, -2.744092934907841e-07, 7.005310112978038e-08},
    {0.029281646329901864, -0.01768546828753539, 0.007717571333139483, -0.0028934565656847135, 0.000985703742254548, -0.00031316897924930546, 9.416122512085235e-05, -2.704293918521765e-05, 7.466094705057358e-06, -1.9907223324581427e-06, 5.144607434058002e-07, -1.2960650448002586e-07, 3.170924666037475e-08},
    {0.02530098322846376, -0.014313206924275092, 0.005873194818567859, -0.0020773843855920533, 0.0006695501098909903, -0.00020175455543214467, 5.765904871439646e-05, -1.577022501398974e-05, 4.153525657993039e-06, -1.0581600641125178e-06, 2.616527990430967e-07, -6.31382675505797e-08, 1.4817318734449715e-08},
    {0.022059728620668923, -0.011727899937029176, 0.004537794953864377, -0.001517861290834328, 0.0004638057076266562, -0.0001327929401211115, 3.613022541432268e-05, -9.424453167374736e-06, 2.371039202469008e-06, -5.778323299463866e-07, 1.3685938848228124e-07, -3.166444514497624e-08, 7.134427939354867e-09},
    {0.019389339578529854, -0.009717010529927907, 0.0035545159860710497, -0.0011269302302562032, 0.00032711628170799863, -8.914650665147178e-05, 2.3127817145959432e-05, -5.761691608666089e-06, 1.3864147433940365e-06, -3.235880601709118e-07, 7.349012855836023e-08, -1.6318986683840242e-08, 3.5333405665544267e-09},
    {0.017165831965930592, -0.0081322220270897, 0.002819303576888601, -0.00084902112012748, 0.00023455729767874153, -6.094674866167509e-05, 1.5100035383476442e-05, -3.5976865732155057e-06, 8.290369600339756e-07, -1.8552834166517112e-07, 4.044561605468916e-08, -8.62852200347389e-09, 1.7969176331824356e-09},
    {0.01529657717777223, -0.006868209524587355, 0.002261790066621623, -0.0006482868413778913, 0.0001707684340725146, -4.2375504469288764e-05, 1.0041054983721541e-05, -2.291067641614166e-06, 5.062093491746243e-07, -1.0874149087814938e-07, 2.2779050474691214e-08, -4.673368954772364e-09, 9.369430315253938e-10},
    {0.013711385194683484, -0.005848967741507582, 0.0018335365202712974, -0.0005011528907162983, 0.00012608573173896235, -2.9926414814961017e-05, 6.791604423760179e-06, -1.4859660761688535e-06, 3.151830121077605e-07, -6.506349651428021e-08, 1.3110010074573576e-08, -2.5890996889059276e-09, 5.001621536477509e-10},
    {0.012356373647264645, -0.005018832389935356, 0.0015006474910782691, -0.00039183595911069277, 9.431100527536913e-05, -2.1442619795911374e-05, 4.667029924780642e-06, -9.80393246117801e-07, 1.9985743116285698e-07, -3.968923549596078e-08, 7.700164899488363e-09, -1.4652459772446301e-09, 2.7298154104194044e-10},
    {0.011189682125896393, -0.004336476487250648, 0.0012390413764458777, -0.0003095920138015456, 7.139705065598449e-05, -1.5571758121601897e-05, 3.2547133147886632e-06, -6.572353523284327e-07, 1.2891250463756915e-07, -2.4653598046342855e-08, 4.609934514035874e-09, -8.460072448636465e-10, 1.521360829912437e-10},
    {0.010178430159200521, -0.0037708281147421233, 0.0010313662303476608, -0.0002469934943876154, 5.4656657530176025e-05, -1.145059925694624e-05, 2.3012226147860734e-06, -4.4721901889703837e-07, 8.449280789047691e-08, -1.5576819968064883e-08, 2.809921577142003e-09, -4.977785145837246e-10, 8.64761665737872e-11},
    {0.0092965271026628, -0.0032982511245318153, 0.0008649544109670944, -0.0001988311518997274, 4.227755324754555e-05, -8.51883646764041e-06, 1.6481059611618024e-06, -3.0859228703007086e-07, 5.621653189410526e-08, -1.0000539338462084e-08, 1.741972691366256e-09, -2.981459349061044e-10, 5.0078271054495764e-11},
    {0.008523074447338875, -0.0029005696408452076, 0.0007304446649234549, -0.00016140214738225183, 3.3019570436386654e-05, -6.4070402092557416e-06, 1.1946277821997392e-06, -2.157425626891208e-07, 3.7934244772754463e-08, -6.5178300203576374e-09, 1.0972673893618664e-09, -1.8160064423287725e-10, 2.951526918719892e-11},
    {0.007841185924998518, -0.0025636649766304447, 0.0006208401122931719, -0.00013204120348218797, 2.6022372966520785e-05, -4.868025269770023e-06, 8.757330333084413e-07, -1.5269464118110708e-07, 2.5939183894729416e-08, -4.308611934148083e-09, 7.016404529822041e-10, -1.123821177005063e-10, 1.768783485506752e-11},
};

// exp(-x²) with the rounding of x² accounted for: within an ulp or two,
// where exp(-x·x) is off by x²/2 ulp.
double expMinusSquare(double x) {
  const double square = x * x;
  const double split = 134217729.0 * x;  // 2^27 + 1: x as two halves of 26 bits
  const double high = split - (split - x), low = x - high;
  const double error = ((high * high - square) + 2.0 * high * low) + low * low;
  return std::exp(-square) * (1.0 - error);
}

}  // namespace

double ierfc(double x) {
  if (x < 6.0) {
    const int piece = static_cast<int>(x * 4.0);
    const double t = x - (0.25 * piece + 0.125);
    const double* c = kScaledIerfc[piece];
    // Estrin's scheme: a few short chains instead of Horner's one long one.
    const double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
    const double p01 = c[0] + c[1] * t, p23 = c[2] + c[3] * t, p45 = c[4] + c[5] * t;
    const double p67 = c[6] + c[7] * t, p89 = c[8] + c[9] * t, p1011 = c[10] + c[11] * t;
    const double p03 = p01 + p23 * t2, p47 = p45 + p67 * t2, p811 = p89 + p1011 * t2;
    const double p = (p03 + p47 * t4) + (p811 + c[12] * t4) * t8;
    return expMinusSquare(x) * p;
  }
  // erfc(x) = exp(-x²)/sqrt(pi) / (x + K), K = (1/2)/(x + (2/2)/(x + (3/2)/(x + ...))),
  // so ierfc(x) = exp(-x²)/sqrt(pi) · K/(x + K) with nothing cancelled.
  const double e = std::exp(-x * x);
  if (e == 0) return 0;  // beyond x = 27.3; the fraction's divisions would be wasted
  // The fraction converges the faster the larger x: taken from these depths
  // it gives the same double as from 60 terms at every x (at least 7 terms
  // deeper than the last that changes a bit).
  const int terms = x < 8.0 ? 29 : x < 12.0 ? 23 : x < 20.0 ? 19 : 16;
  double K = 0;
  for (int n = terms; n >= 1; --n) K = (0.5 * n) / (x + K);
  return e / kSqrtPi * K / (x + K);
}

namespace {

// The coefficient of v^n in LateRise's series is, summed over k with n + k
// even, (-1)^n·2·b_k·e^k/(n!·(n + k + 1)), with b_k the binomial
// coefficients of (1 + x)^(-3/2): a polynomial in e² (times e for odd n)
// whose coefficients are numbers. A term whose v^n·e^k stays below 1e-19
// of the series' first coefficient (2) reaches no bit and is left out: from
// four pulse lengths after the pulse on, where v < 1/2 and e <= 1/9, 98
// numbers in all; from one on, v < 2/5 and e <= 1/3, 179. A moment's
// coefficients cost as many multiply-adds, no division.
struct LateSeriesTable {
  static constexpr std::size_t kDegree = 14, kMaxPower = 24;
  // For the moments from one pulse length on ([0]) and from four on ([1]):
  // row j holds, for every n, the number that multiplies e^(n mod 2 + 2·j),
  // and 0 where the term is left out, so that the 15 polynomials run side by
  // side through rows of the same length (the zeros add exact zeros, the
  // figures are those of each polynomial on its own); rows[] of them.
  std::array<std::array<std::array<double, kDegree + 1>, kMaxPower>, 2> term{};
  std::array<std::size_t, 2> rows{};

  LateSeriesTable() {
    std::array<double, 2 * kMaxPower + 1> binomial{};
    binomial[0] = 1;
    for (std::size_t k = 1; k < binomial.size(); ++k) {
      binomial[k] = binomial[k - 1] * -(0.5 + static_cast<double>(k)) / static_cast<double>(k);
    }
    const std::array<double, 2> vMax = {0.4, 0.5}, eMax = {1.0 / 3, 1.0 / 9};
    double factorial = 1;
    for (std::size_t n = 0; n <= kDegree; ++n) {
      if (n > 0) factorial *= static_cast<double>(n);
      for (std::size_t late = 0; late < 2; ++late) {
        for (std::size_t j = 0; j < kMaxPower; ++j) {
          const std::size_t k = n % 2 + 2 * j;
          const double c = (n % 2 ? -2.0 : 2.0) * binomial[k] / (factorial * static_cast<double>(n + k + 1));
          if (std::fabs(c) * std::pow(vMax[late], n) * std::pow(eMax[late], k) < 2e-19) break;
          term[late][j][n] = c;
          rows[late] = std::max(rows[late], j + 1);
        }
      }
    }
  }
};

const LateSeriesTable& lateSeriesTable() {
  static const LateSeriesTable table;
  return table;
}

}  // namespace

LateRise::LateRise(double a, double to, double s) {
  static_assert(std::tuple_size_v<decltype(coefficient_)> == LateSeriesTable::kDegree + 1);
  const double t = s + to, sum = s + t;
  middle_ = 0.5 * sum / (s * t);
  half_ = 0.5 * to / (s * t);
  const double e = to / sum, e2 = e * e;
  factor_ = std::sqrt(a / kPi) * std::sqrt(2.0 * s * t / sum) * e;
  const LateSeriesTable& table = lateSeriesTable();
  const std::size_t late = s >= 4.0 * to;
  std::array<double, LateSeriesTable::kDegree + 1> inE2{};
  for (std::size_t j = table.rows[late]; j-- > 0;) {
    const std::array<double, LateSeriesTable::kDegree + 1>& row = table.term[late][j];
    for (std::size_t n = 0; n < inE2.size(); ++n) inE2[n] = inE2[n] * e2 + row[n];
  }
  for (std::size_t n = 0; n < inE2.size(); ++n) coefficient_[n] = n % 2 ? inE2[n] * e : inE2[n];
}

double LateRise::operator()(double c) const {
  const double v = c * half_;
  const std::array<double, 15>& k = coefficient_;
  // Estrin's scheme: a few short chains instead of Horner's one long one.
  const double v2 = v * v, v4 = v2 * v2, v8 = v4 * v4;
  const double p01 = k[0] + k[1] * v, p23 = k[2] + k[3] * v, p45 = k[4] + k[5] * v;
  const double p67 = k[6] + k[7] * v, p89 = k[8] + k[9] * v, p1011 = k[10] + k[11] * v;
  const double p1213 = k[12] + k[13] * v;
  const double p03 = p01 + p23 * v2, p47 = p45 + p67 * v2, p811 = p89 + p1011 * v2;
  const double p1214 = p1213 + k[14] * v2;
  const double p = (p03 + p47 * v4) + (p811 + p1214 * v4) * v8;
  return factor_ * std::exp(-c * middle_) * p;
}

HalfSpace::HalfSpace(const Case& c)
    : HalfSpace(c.diffusivity(), c.conductivity, c.flux(), c.pulseSeconds(), c.ambient) {}

HalfSpace::HalfSpace(double diffusivity, double conductivity, double flux, double pulseSeconds,
                     double ambient)
    : a_(diffusivity), k_(conductivity), q0_(flux), to_(pulseSeconds), To_(ambient) {
  const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
  if (!positive(a_) || !positive(k_) || !positive(to_) || !(q0_ >= 0 && std::isfinite(q0_)) ||
      !std::isfinite(To_)) {
    throw std::invalid_argument("the exact solution needs a positive diffusivity, conductivity and pulse, "
                                "a finite flux of at least 0 and a finite ambient temperature");
  }
}

double HalfSpace::surfaceRise() const { return 2.0 * q0_ * std::sqrt(a_ * to_ / kPi) / k_; }

Moment HalfSpace::at(double seconds) const {
  return seconds <= to_ ? Moment::during(seconds) : Moment::after(seconds - to_);
}

double HalfSpace::rise(double z, Moment m) const {
  const Terms f{a_, z * z / (4.0 * a_)};
  if (m.afterPulse && riseBySeries(f, to_, m.offset, kSeriesForOneRise)) {
    return q0_ / k_ * LateRise(a_, to_, m.offset)(f.c);
  }
  return q0_ / k_ * stepsTerm<&Terms::rise, &Terms::rate>(f, to_, m);
}

RiseAtMoment::RiseAtMoment(const HalfSpace& h, Moment m)
    : a_(h.diffusivity()), to_(h.pulse()), scale_(h.flux() / h.conductivity()), m_(m) {
  // The steps of HalfSpace::rise, the series taken from one pulse length on.
  later_ = m.afterPulse ? to_ + m.offset : m.offset;
  if (later_ > 0) rootLater_ = std::sqrt(a_ * later_);
  if (!m.afterPulse) return;
  const double s = m.offset;
  if (s > 0) rootEarlier_ = std::sqrt(a_ * s);
  if (!(s >= kSeriesForAMap * to_)) return;
  late_ = true;
  lateRise_ = LateRise(a_, to_, s);
}

double RiseAtMoment::rise(double z) const {
  const double c = z * z / (4.0 * a_);
  if (!m_.afterPulse) return scale_ * (later_ > 0 ? riseTerm(rootLater_, c, later_) : 0.0);
  const double s = m_.offset;
  if (late_ && riseBySeries({a_, c}, to_, s, kSeriesForAMap)) return scale_ * lateRise_(c);
  return scale_ * ((later_ > 0 ? riseTerm(rootLater_, c, later_) : 0.0) -
                   (s > 0 ? riseTerm(rootEarlier_, c, s) : 0.0));
}

double HalfSpace::rate(double z, Moment m) const {
  return q0_ / k_ * stepsTerm<&Terms::rate, &Terms::rateSlope>({a_, z * z / (4.0 * a_)}, to_, m);
}

// The gradient is -q0/k times the steps' erfc terms.
double HalfSpace::gradient(double z, Moment m) const {
  return -q0_ / k_ * stepsTerm<&Terms::depthErfc, &Terms::depthErfcSlope>({a_, z * z / (4.0 * a_)}, to_, m);
}

State HalfSpace::state(double z, Moment m) const {
  return {m, seconds(m), To_ + rise(z, m), rate(z, m), gradient(z, m)};
}

double HalfSpace::between(Moment earlier, Moment later) const {
  if (earlier.afterPulse && later.afterPulse) return later.offset - earlier.offset;
  if (!earlier.afterPulse && !later.afterPulse) return later.offset - earlier.offset;
  if (!earlier.afterPulse) return (to_ - earlier.offset) + later.offset;
  return -((to_ - later.offset) + earlier.offset);
}

// The extrema after the pulse make the two steps' terms of a slope equal;
// with c = z²/(4a), s the time since the end and t = s + to, the logarithm
// of their ratio is c·to/(s·t) - n·log(t/s) (+ a factor's logarithm), with n
// the power of the time in the term: 1/2 for the temperature's slope, 3/2
// for the gradient's, 5/2 for the rate's. Each is positive before its root
// and negative after it.

Moment HalfSpace::peakMoment(double z) const {
  if (z <= 0) return Moment::during(to_);
  const double c = z * z / (4.0 * a_);
  const auto g = [&](double s) { return c * to_ / (s * (s + to_)) - 0.5 * std::log1p(to_ / s); };
  // g(2c) = (to/(2c + to) - log1p(to/(2c)))/2 < 0.
  const double hi = 2.0 * c;
  const double lo = widen(hi / 4.0, 0.25, [&](double s) { return g(s) > 0; });
  return Moment::after(logRoot(lo, hi, g));
}

Moment HalfSpace::steepestGradientMoment(double z) const {
  const double c = z * z / (4.0 * a_);
  if (c <= 0) return Moment::during(to_);
  const auto g = [&](double s) { return c * to_ / (s * (s + to_)) - 1.5 * std::log1p(to_ / s); };
  const double hi = 2.0 * c / 3.0;  // g < 0 there, as for the peak
  const double lo = widen(hi / 4.0, 0.25, [&](double s) { return g(s) > 0; });
  return Moment::after(logRoot(lo, hi, g));
}

Moment HalfSpace::maxHeatingMoment(double z) const {
  const double c = z * z / (4.0 * a_);
  // While the flux is on the rate peaks at t = 2c; after the pulse the
  // second step's rate only takes away from it.
  if (2.0 * c <= to_) return Moment::during(2.0 * c);
  // Otherwise the rate still grows at the end of the pulse and peaks where
  // both steps' rates grow equally fast, before t = 2c, the first step's own
  // peak: s < w = 2c - to. With e = w - s the log form is
  // c·to/(s·t) - 5/2·log(t/s) + log(e/(2c - s)).
  const double w = 2.0 * c - to_;
  const auto g = [&](double s, double e) {
    return c * to_ / (s * (s + to_)) - 2.5 * std::log1p(to_ / s) + std::log(e / (2.0 * c - s));
  };
  if (g(0.5 * w, 0.5 * w) > 0) {
    // In the upper half, possibly closer to w than s resolves: search in e.
    const auto ge = [&](double e) { return -g(w - e, e); };
    const double lo = widen(0.125 * w, 1e-4, [&](double e) { return ge(e) > 0; });
    const double e = logRoot(lo, 0.5 * w, ge);
    return Moment::after(w - e);
  }
  const auto gs = [&](double s) { return g(s, w - s); };
  const double lo = widen(0.125 * w, 0.25, [&](double s) { return gs(s) > 0; });
  return Moment::after(logRoot(lo, 0.5 * w, gs));
}

Moment HalfSpace::maxCoolingMoment(double z) const {
  const double c = z * z / (4.0 * a_);
  // Both steps' rates fall equally fast there, so both are past their own
  // peaks: s = 2c + e, e > 0, where
  // c·to/(s·t) - 5/2·log(t/s) + log((t - 2c)/e) vanishes. Near the surface e
  // lies far below the resolution of s (1e-33 s for c = 1e-15 s and a 1 ms
  // pulse), so the search runs in e.
  const auto g = [&](double e) {
    const double s = 2.0 * c + e;
    return c * to_ / (s * (s + to_)) - 2.5 * std::log1p(to_ / s) + std::log1p(to_ / e);
  };
  const double lo = widen(1e-3 * std::max(2.0 * c, to_), 1e-4, [&](double e) { return g(e) > 0; });
  const double hi = widen(4.0 * c + to_, 2.0, [&](double e) { return g(e) < 0; });
  return Moment::after(2.0 * c + logRoot(lo, hi, g));
}

std::optional<Moment> HalfSpace::heatingCrossing(double z, double riseK) const {
  return heatingCrossing(z, riseK, peakMoment(z));
}

std::optional<Moment> HalfSpace::coolingCrossing(double z, double riseK) const {
  return coolingCrossing(z, riseK, peakMoment(z));
}

std::optional<Moment> HalfSpace::heatingCrossing(double z, double riseK, Moment peak) const {
  if (!(riseK > 0) || !(riseK < rise(z, peak))) return std::nullopt;
  if (z <= 0) {  // rise = D·sqrt(t/to)
    const double r = riseK / surfaceRise();
    return Moment::during(to_ * r * r);
  }
  const double atEnd = rise(z, Moment::during(to_));
  if (atEnd >= riseK) {
    if (atEnd == riseK) return Moment::during(to_);
    const double lo = widen(to_ / 16.0, 1.0 / 16, [&](double t) { return rise(z, Moment::during(t)) < riseK; });
    const double t = logNewton(
        lo, to_, riseK, true, [&](double x) { return rise(z, Moment::during(x)); },
        [&](double x) { return rate(z, Moment::during(x)); });
    return Moment::during(t);
  }
  const double lo = widen(peak.offset / 16.0, 1.0 / 16, [&](double s) { return rise(z, Moment::after(s)) < riseK; });
  const double s = logNewton(
      lo, peak.offset, riseK, true, [&](double x) { return rise(z, Moment::after(x)); },
      [&](double x) { return rate(z, Moment::after(x)); });
  return Moment::after(s);
}

std::optional<Moment> HalfSpace::coolingCrossing(double z, double riseK, Moment peak) const {
  if (!(riseK > 0) || !(riseK < rise(z, peak))) return std::nullopt;
  if (z <= 0) {
    // After the pulse rise/D = sqrt(1 + σ) - sqrt(σ) with σ = s/to, so
    // sqrt(σ) = (1/r - r)/2.
    const double r = riseK / surfaceRise();
    const double root = 0.5 * (1.0 / r - r);
    return Moment::after(to_ * root * root);
  }
  const double lo = peak.offset;
  const double hi = widen(2.0 * lo + to_, 2.0, [&](double s) { return rise(z, Moment::after(s)) < riseK; });
  const double s = logNewton(
      lo, hi, riseK, false, [&](double x) { return rise(z, Moment::after(x)); },
      [&](double x) { return rate(z, Moment::after(x)); });
  return Moment::after(s);
}

namespace {

PointResult surfacePoint(const HalfSpace& h, double firstLevel, double levelStep) {
  const double to = h.pulse(), D = h.surfaceRise(), To = h.ambient();
  const double flux = h.flux() / h.conductivity();
  PointResult p;
  p.depth = 0;
  // The rate just before the end of the pulse, D/(2·to), as the report's
  // peak row has it; just after, the rate tends to minus infinity.
  p.peak = {Moment::during(to), to, To + D, D / (2.0 * to), -flux};
  p.steepestGradient = p.peak;
  for (int m = 0;; ++m) {
    const double level = firstLevel + m * levelStep;
    if (!(level < To + D)) break;
    const double r = (level - To) / D;
    LevelCrossing x;
    x.level = level;
    const double up = to * r * r;
    x.heating = {Moment::during(up), up, level, D / (2.0 * to * r), -flux};
    const double root = 0.5 * (1.0 / r - r);  // sqrt(s/to)
    const double s = to * root * root;
    // rate = D/(2·to)·(1/sqrt(1 + σ) - 1/sqrt(σ)) = -D·r/(2·to·sqrt(σ)·sqrt(1 + σ)),
    // with sqrt(1 + σ) = (1/r + r)/2.
    const double rate = -D * r / (2.0 * to * root * (0.5 * (1.0 / r + r)));
    x.cooling = {Moment::after(s), to + s, level, rate, 0.0};
    x.secondsAbove = (to - up) + s;
    p.levels.push_back(x);
  }
  p.maxHeating = p.levels.empty() ? p.peak : p.levels.front().heating;
  return p;
}

void checkLadder(double firstLevel, double levelStep, double ambient) {
  if (!(levelStep > 0)) throw std::invalid_argument("the level step must be positive");
  if (!(firstLevel > ambient)) throw std::invalid_argument("the first level must lie above the ambient temperature");
}

}  // namespace

PointResult pointAt(const HalfSpace& h, double firstLevel, double levelStep, double z) {
  checkLadder(firstLevel, levelStep, h.ambient());
  if (z <= 0) return surfacePoint(h, firstLevel, levelStep);
  PointResult p;
  p.depth = z;
  const Moment peak = h.peakMoment(z);
  p.peak = h.state(z, peak);
  p.maxHeating = h.state(z, h.maxHeatingMoment(z));
  p.maxCooling = h.state(z, h.maxCoolingMoment(z));
  p.steepestGradient = h.state(z, h.steepestGradientMoment(z));
  for (int m = 0;; ++m) {
    const double level = firstLevel + m * levelStep;
    if (!(level < p.peak.celsius)) break;
    const double riseK = level - h.ambient();
    const auto up = h.heatingCrossing(z, riseK, peak);
    const auto down = h.coolingCrossing(z, riseK, peak);
    if (!up || !down) break;  // the level rounds onto the peak itself
    LevelCrossing x;
    x.level = level;
    x.heating = h.state(z, *up);
    x.cooling = h.state(z, *down);
    x.secondsAbove = h.between(*up, *down);
    p.levels.push_back(x);
  }
  return p;
}

PointResult pointAt(const Case& c, double z) {
  return pointAt(HalfSpace(c), c.firstLevel, c.levelStep, z);
}

std::vector<double> pointDepths(const Case& c) {
  std::vector<double> z{0.0};
  if (c.points >= 2) z.push_back(1.0e-8);
  for (int j = 3; j <= c.points; ++j) z.push_back((j - 2) * c.depthMetres() / (c.points - 2));
  return z;
}

}  // namespace ph::exact
