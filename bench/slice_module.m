% cscslice's row R of S as [columns, values], the form the benchmarks compare.
function y = slice_module(S, r)
  [v, c] = cscslice(S, r);
  y = [c(:), v(:)];
end
