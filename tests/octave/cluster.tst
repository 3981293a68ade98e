## Every module on a cluster of octave-parallel's servers (pconnect, netcellfun): one server
## on this machine, reached at 127.0.0.1, started by tools/loopback-cluster.sh, which names
## the server's copy of the modules in MIXFILT_CLUSTER_MODULES. The inputs travel from this
## client; each result, and each module's error message, must come back as the call gives
## it here.

## Every double of a call's outputs as its bits; an error as it is.
%!function b = bitsof (out)
%!  b = out;
%!  if (iscell (out))
%!    b = cellfun (@(y) typecast (y(:), "uint64"), out, "UniformOutput", false);
%!  endif
%!endfunction

%!test # a batch through every module, failing calls among them, here and on the server
%! pkg load parallel
%! randn ("state", 7);
%! ## Each row: how to call, the module's name, the inputs; each call gives a cell of its
%! ## outputs. Modules are named, not held as handles (see parallel.tst).
%! one = @(name, args) {feval(name, args{:})};
%! two = @(name, args) nthargout (1:2, str2func (name), args{:});
%! calls = cell (0, 3);
%! for k = 1:3
%!   X = randn (40 + k, 30 - k);
%!   H = randn (5, 4);
%!   A = randn (50, 20 + k);
%!   S = sprandn (30, 40, 0.1);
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
%! calls(end+1:end+7, :) = {
%!   one, "tallmix",   {A, [3 99], [1 1]}
%!   one, "widemix",   {[1 1], A, [0 1]}
%!   two, "cscslice",  {S, 31}
%!   one, "broadplus", {A, 1:3}
%!   one, "latfilt",   {X, H, [1 NaN 1]}
%!   one, "latfiltS",  {X, H}
%!   one, "dilfilt",   {X, H, [0 0 0 0]}
%! };
%! ## Here: the outputs, or the error's identifier and message.
%! here = cell (rows (calls), 1);
%! for k = 1:rows (calls)
%!   [how, name, args] = calls{k, :};
%!   try
%!     here{k} = how (name, args);
%!   catch err
%!     here{k} = struct ("identifier", err.identifier, "message", err.message);
%!   end_try_catch
%! endfor
%! ## On the server: the same, the error caught there by cellfun's handler (parcellfun's
%! ## handler, which netcellfun uses, is handed an earlier error's message).
%! run = @(how, name, args) cellfun (@(a) how (name, a), {args}, "UniformOutput", false,
%!                                   "ErrorHandler", @(err, a) struct ("identifier", err.identifier,
%!                                                                     "message", err.message)){1};
%! conns = pconnect ({"127.0.0.1"}, struct ("use_tls", false));
%! unwind_protect
%!   reval (sprintf ("addpath ('%s');", getenv ("MIXFILT_CLUSTER_MODULES")), conns(2));
%!   there = netcellfun (conns, run, calls(:, 1), calls(:, 2), calls(:, 3), "UniformOutput", false);
%! unwind_protect_cleanup
%!   sclose (conns);
%! end_unwind_protect
%! assert (size (there), size (here));
%! for k = 1:rows (calls)
%!   if (! isequal (bitsof (there{k}), bitsof (here{k})))
%!     error ("call %d (%s) gives something else on the server", k, calls{k, 2});
%!   endif
%! endfor
%! assert (cellfun (@isstruct, here), [false(21, 1); true(7, 1)]);   # the last seven fail
