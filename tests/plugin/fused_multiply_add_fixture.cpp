// A library whose one function, named like the AVX2 entry points, is built
// to contract its multiply and add into one fused instruction: the modules'
// instruction-set check must refuse it.
double MultiplyAddAvx2(double a, double b, double c)
{
  return a * b + c;
}
