## Every module in worker processes (octave-parallel's parcellfun, one worker per core):
## the modules keep nothing between calls, so a batch gives the serial loop's bits.

%!test # a batch through every module, serially and in parallel
%! pkg load parallel
%! randn ("state", 5);
%! rand ("state", 5);
%! ## Each row: how to call, the module's name, the inputs; each call gives a cell of its
%! ## outputs. Modules are named, not held as handles: Octave 7 crashes at exit once a
%! ## closure over a handle to a compiled function has gone to parcellfun's workers.
%! one = @(name, args) {feval(name, args{:})};
%! two = @(name, args) nthargout (1:2, str2func (name), args{:});
%! calls = cell (0, 3);
%! for k = 1:8
%!   X = randn (60 + k, 50 - k);
%!   H = randn (5, 4);
%!   A = randn (70, 30 + k);
%!   S = sprandn (40, 50, 0.1);
%!   calls(end+1:end+7, :) = {
%!     one, "tallmix",   {A, [3 1 k 7 3], randn(5, 1)}
%!     one, "widemix",   {randn(4, 1), A, [2 9 k 2]}
%!     two, "cscslice",  {S, k}
%!     one, "broadplus", {A, randn(1, columns (A))}
%!     one, "latfilt",   {X, H, [2 1; -1 3]}
%!     one, "latfiltS",  {X, H, [2 0; 0 3]}
%!     one, "dilfilt",   {X, H, [2 0; 0 3]}
%!   };
%! endfor
%! run = @(how, name, args) how (name, args);
%! serial = cellfun (run, calls(:, 1), calls(:, 2), calls(:, 3), "UniformOutput", false);
%! workers = parcellfun (nproc (), run, calls(:, 1), calls(:, 2), calls(:, 3), "UniformOutput", false);
%! ## Every double of every result, as its bits.
%! bitsof = @(results) cellfun (@(out) cellfun (@(y) typecast (y(:), "uint64"), out, "UniformOutput", false),
%!                              results, "UniformOutput", false);
%! assert (size (workers), size (serial));
%! assert (isequal (bitsof (workers), bitsof (serial)));
