% The Octave half of bench/scaling.sh: times each module and the Octave expression a user
% would write in its place over a range of sizes, every call cold (after a read of an array
% many times the last-level cache), checks at each size that both give the same values, and
% writes one file per curve to DIR: size, module rate, peer rate, and the page faults of one
% module call. QUICK (true or false) takes fewer sizes and fewer calls; LARGE (true or
% false, default false) runs only the sweeps whose results reach hundreds of MiB (broadplus
% and the image side of the filters).
% Run as: octave-cli --eval "scaling_octave('<modules>', '<dir>', false)" with bench/ on the path.
function scaling_octave(moddir, dir, quick, large)
  if nargin < 4
    large = false;
  end
  addpath(moddir);
  rand('seed', 1); randn('seed', 1);
  global evicting
  evicting = ones(32 * 2^20, 1);        % 256 MiB: eight times the last-level cache
  if quick
    sides = [1000 4000 8000];  fractions = [16 2];  entries = [1e4 1e5 1e6 1e7];
    elements = [1e4 1e6 1e8];  images = [64 512 4096];  taps = [3 9 33];  steps = [1 2 4];
  else
    sides = [1000 2000 4000 8000 16000];  fractions = [16 4 2];  entries = [1e4 1e5 1e6 1e7];
    elements = [1e4 1e5 1e6 1e7 1e8];  images = [64 128 256 512 1024 2048 4096];
    taps = [3 5 9 17 33];  steps = [1 2 3 4];
  end
  calls = 5 - 2 * quick;

  printf('%-26s %12s %12s %12s %12s %8s %8s\n', 'curve', 'size', 'module ms', 'peer ms', 'module rate', 'ratio', 'faults');

  if large
    sides = [];  entries = [];  taps = [];  steps = [];
  end

  % The gathers: A n x n, n/f random columns (tallmix) or rows (widemix); the rate is GB/s of
  % the selected elements, 8 bytes each.
  for n = sides
    A = randn(n, n);
    for f = fractions
      k = round(n / f);
      cols = randperm(n, k)';  rows = randperm(n, k)';  x = randn(k, 1);
      point(dir, sprintf('tallmix_%d', f), n, 8e-9 * n * k, calls, ...
            @() tallmix(A, cols, x), @() A(:, cols) * x);
      point(dir, sprintf('widemix_%d', f), n, 8e-9 * n * k, calls, ...
            @() widemix(x, A, rows), @() x' * A(rows, :));
    end
    clear A;
  end

  % cscslice: about 10 stored entries in each column, the middle row; the rate is millions
  % of stored entries per second (the index of every stored entry is read).
  for e = entries
    n = e / 10;
    S = sparse(randi(n, 10, n)(:), repmat(1:n, 10, 1)(:), randn(e, 1), n, n);
    r = round(n / 2);
    point(dir, 'cscslice', nnz(S), 1e-6 * nnz(S), calls, @() slice_module(S, r), @() slice_find(S, r));
    clear S;
  end

  % broadplus: a square X and one value per column; GB/s of X read and Y written.
  for e = elements
    n = round(sqrt(e));
    X = randn(n, n);  v = randn(1, n);
    point(dir, 'broadplus', n * n, 16e-9 * n * n, calls, @() broadplus(X, v), @() X + v);
    clear X;
  end

  % The filters: GFLOP/s of the true taps (a multiply and an add each), against conv2 with the
  % upsampled or dilated filter. Three sweeps around 512 x 512, 9 x 9, step 2: the image side,
  % the filter side, the step.
  for m = images
    filters(dir, 'image', m, m, 9, 2, calls);
  end
  for p = taps
    filters(dir, 'filter', p, 512, p, 2, calls);
  end
  for s = steps
    filters(dir, 'step', s, 512, 9, s, calls);
  end
end

% latfiltS with L = s,0,0,s, latfilt with L = s,-s,s,s and dilfilt with L = s,0,0,s on an
% m x m image and a p x p filter, as the point x of the curves <sweep>_<module>.
function filters(dir, sweep, x, m, p, s, calls)
  H = randn(p, p);
  I = randn(m, m);
  g = (p - 1) * s + 1;                  % latfiltS and dilfilt: a tap every s rows and columns
  G = zeros(g, g);
  G(1:s:g, 1:s:g) = H;
  flops = 2e-9 * p * p * m * m;
  point(dir, [sweep '_latfiltS'], x, flops, calls, @() latfiltS(I, H, [s 0 0 s]), ...
        @() conv2(periodic(I, (g - 1) / 2), G, 'valid'));
  g = 2 * (p - 1) * s + 1;              % latfilt: tap (i, j) at (s * (i - j), s * (i + j))
  K = zeros(g, g);
  for i = 0:p - 1
    for j = 0:p - 1
      K(s * (i - j + p - 1) + 1, s * (i + j) + 1) = H(i + 1, j + 1);
    end
  end
  point(dir, [sweep '_latfilt'], x, flops, calls, @() latfilt(I, H, [s -s s s]), ...
        @() conv2(periodic(I, (g - 1) / 2), K, 'valid'));
  my = m - s * (p - 1) - (s - 1);       % dilfilt: the valid region
  point(dir, [sweep '_dilfilt'], x, 2e-9 * p * p * my * my, calls, @() dilfilt(I, H, [s 0 0 s]), ...
        @() conv2(I(s:end, s:end), G, 'valid'));
  % What the host leaves a periodic filter's call: latfiltS with a filter of no taps creates
  % the m x m result, writes it +0.0 and returns, so no call of the point can be faster.
  hostfloor(dir, [sweep '_floor'], x, flops, calls, @() latfiltS(I, zeros(0, 0), [s 0 0 s]));
end

% Z extended periodically by k samples on every side.
function Z = periodic(Z, k)
  Z = Z(mod(-k:size(Z, 1) + k - 1, size(Z, 1)) + 1, mod(-k:size(Z, 2) + k - 1, size(Z, 2)) + 1);
end

% One point of a curve: checks that module and peer agree, times both cold, appends
% "x  module rate  peer rate  faults" to DIR/<curve>.dat (the rate: work / seconds; faults:
% the page faults of one module call, result included) and prints it.
function point(dir, curve, x, work, calls, modf, peerf)
  y = modf();
  yp = peerf();
  err = max(abs(y(:) - yp(:))) / max(1, max(abs(yp(:))));
  if ~isequal(size(y), size(yp)) || err > 1e-10
    error('scaling: %s at %g: the module and its peer disagree (relative %g)', curve, x, err);
  end
  clear y yp;
  [tm, faults] = cold_median(modf, calls);
  tp = cold_median(peerf, calls);
  f = fopen(fullfile(dir, [curve '.dat']), 'a');
  fprintf(f, '%.10g\t%.6g\t%.6g\t%d\n', x, work / tm, work / tp, faults);
  fclose(f);
  printf('%-26s %12.6g %12.4g %12.4g %12.4g %8.2f %8d\n', curve, x, 1e3 * tm, 1e3 * tp, work / tm, tm / tp, faults);
  fflush(stdout);
end

% A bound of a curve: the cold time of F, a call that does less than any call of the point,
% as the point's work over it; appends "x  rate  faults" to DIR/<curve>.dat and prints it.
function hostfloor(dir, curve, x, work, calls, f)
  [t, faults] = cold_median(f, calls);
  out = fopen(fullfile(dir, [curve '.dat']), 'a');
  fprintf(out, '%.10g\t%.6g\t%d\n', x, work / t, faults);
  fclose(out);
  printf('%-26s %12.6g %12.4g %12s %12.4g %8s %8d\n', curve, x, 1e3 * t, '', work / t, '', faults);
  fflush(stdout);
end

% The median time of cold calls: each after a read of the evicting array, which is not
% timed; at least CALLS calls, more while they add up to less than 0.2 s. FAULTS: the median
% of the page faults that the process took in each call (getrusage's minor faults).
function [t, faults] = cold_median(f, calls)
  global evicting
  times = [];
  counts = [];
  while numel(times) < calls || (sum(times) < 0.2 && numel(times) < 50)
    sum(evicting);
    before = getrusage().minflt;
    tic; y = f(); times(end + 1) = toc;  %#ok<NASGU>
    counts(end + 1) = getrusage().minflt - before;
    clear y;
  end
  t = median(times);
  faults = median(counts);
end
