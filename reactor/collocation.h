// Orthogonal collocation on one zone: nodes at both ends of the zone's own
// coordinate (0 and 1) and at the zeros of the shifted Legendre polynomial
// between them; the first- and second-derivative operators on those nodes
// and the quadrature weights.  Every zone of a block uses the same
// operators.
#pragma once
#include <vector>

// The n interior roots of the Jacobi polynomial with parameters alpha and
// beta on (0, 1), with the end nodes 0 (left != 0) and 1 (right != 0); x
// receives the N = n + (left != 0) + (right != 0) nodes in ascending order
// and d1, d2, d3 the first three derivatives of the node polynomial (the
// product of (x - x_j) over all nodes) at each node.  Every array holds N
// doubles; a negative n counts as 0.
void jacobi_roots(int n, int left, int right, double alpha, double beta, double* d1, double* d2, double* d3,
                  double* x);

// Row i of the first-derivative operator (a), of the second-derivative
// operator (b) and the normalised quadrature weights (w), each N = n +
// (left != 0) + (right != 0) doubles, from the nodes and the node
// polynomial's derivatives.
// Weights whose sum is 0 (every node an end point) are written as 0.
void collocation_operator_row(int left, int right, int n, int i, const double* d1, const double* d2,
                              const double* d3, const double* x, double* a, double* b, double* w);

struct CollocationOps {
  int includesRightEnd = 1;
  int includesLeftEnd = 1;
  int interiorPointCount = 0;  // pointCount - 2
  int pointCount = 0;          // N, points per zone
  // N rows of N: entry [i][j] weighs the value at node j in the derivative at node i.
  std::vector<std::vector<double>> firstDerivative;
  std::vector<std::vector<double>> secondDerivative;
  std::vector<std::vector<double>> quadWeights;  // every row the same weights
  std::vector<double> nodes;                     // ascending, 0 first and 1 last
};

// The operators of a zone of N points; fewer than 2 throw
// std::invalid_argument.
CollocationOps build_collocation(int N);
