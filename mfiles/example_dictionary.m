function [D, Gamma, err, info] = example_dictionary(varargin)
%EXAMPLE_DICTIONARY  Learn a dictionary of image patches (K-SVD) with the sparse-coding modules.
%   EXAMPLE_DICTIONARY learns an overcomplete dictionary of 256 atoms for the
%   8 x 8 patches of a synthetic 256 x 256 image: it alternates sparse coding
%   of every patch by orthogonal matching pursuit (OMP, 4 atoms a patch) with
%   an update of the dictionary atom by atom in the manner of K-SVD. It
%   prints the representation error of each iteration and draws the learned
%   atoms, the image and its reconstruction from the sparse codes.
%
%   [D, GAMMA, ERR, INFO] = EXAMPLE_DICTIONARY(NAME, VALUE, ...) returns
%   the dictionary D (one unit-norm atom a column), the sparse codes GAMMA
%   of the last coding (atoms x patches, in sparse storage), the root mean
%   square error ERR of the patches without their means after each coding
%   (ITERATIONS + 1 values: one coding per iteration and a final one), and
%   a struct INFO with the image, its reconstruction, the PSNR and times.
%
%   Options, as name and value pairs:
%     'image'       real matrix of values in [0, 1], or a number S for the
%                   synthetic S x S image that this function draws: a star,
%                   a zone plate, discs and gratings on a shaded ground (256)
%     'patch'       side P of the square patches (8)
%     'atoms'       number of atoms K (4 * P^2)
%     'sparsity'    atoms per patch in OMP (4)
%     'iterations'  coding and update rounds (10)
%     'step'        distance between neighbouring patches, in pixels (1:
%                   every overlapping patch)
%     'operators'   false: gather with the mixfilt modules (default);
%                   true: the same algorithm with the host's own operators
%                   (A(:, cols) * x, x' * A(:, cols), find on a sparse row,
%                   implicit expansion), for comparison
%     'picture'     'screen' (default): draw in a new figure; a file name:
%                   write a PNG file there; '': draw nothing
%     'verbose'     print the error of each iteration (true)
%
%   How the modules serve the update. The codes GAMMA are a sparse matrix
%   of K rows; the patches that use atom j are the columns that row j
%   stores, which CSCSLICE returns with their coefficients G, read from
%   the sparse storage without forming GAMMA(j, :). The update of atom j
%   then reads the data matrix Y of all patches (P^2 rows) over just those
%   columns OMEGA, twice: TALLMIX(Y, OMEGA, G) gives Y(:, OMEGA) * G', and
%   WIDEMIX(A, Y, 1:P^2, OMEGA) gives A' * Y(:, OMEGA) for the new atom A,
%   neither of them copying Y(:, OMEGA). BROADPLUS removes the patch means
%   and puts them back. The products with the dictionary itself stay with
%   the host's operators: one patch's (64 x 256 times 4 coefficients) is
%   smaller than the cost of a module call in the host, so the coding
%   makes them for all patches at once, and the update's are as small.
%
%   INFO.time holds seconds spent: total, coding (OMP), update (dictionary
%   update), slice (finding the patches of each atom: CSCSLICE or FIND),
%   data (reading Y over them: TALLMIX and WIDEMIX, or the operators),
%   store (writing the new coefficients into row j of GAMMA, the same in
%   both versions), means (removing and restoring patch means: BROADPLUS
%   or expansion).
%
%   The modules must be on the path unless 'operators' is true. The code
%   runs in MATLAB (R2016b or newer) and in Octave.
%
%   Examples:
%     example_dictionary                         % learn, print, draw
%     [D, G, err] = example_dictionary('iterations', 5, 'picture', '');
%     [~, ~, ~, mods] = example_dictionary('picture', '');
%     [~, ~, ~, ops] = example_dictionary('picture', '', 'operators', true);
%     ops.time.total / mods.time.total           % speed-up of the modules
%     % 16 x 16 patches, 1024 atoms, every second patch:
%     example_dictionary('patch', 16, 'sparsity', 8, 'step', 2);
%
%   See also CSCSLICE, TALLMIX, WIDEMIX, BROADPLUS.
%
% Copyright (C) 2026 The mixfilt developers. Licensed under the BSD 3-Clause License.

opt = parse_options(varargin);
p = opt.patch;

t_total = tic;
info.time = struct('total', 0, 'coding', 0, 'update', 0, 'slice', 0, 'data', 0, 'store', 0, 'means', 0);

% Every patch, as a column of P, and the same patches without their means, Y.
patches = image_patches(opt.image, p, opt.step);
means = mean(patches, 1);
t0 = tic;
if opt.operators
  Y = patches - means;                    % implicit expansion
else
  Y = broadplus(patches, -means);
end
info.time.means = info.time.means + toc(t0);
clear patches

D = overcomplete_dct(p, opt.atoms);
err = zeros(opt.iterations + 1, 1);
for it = 1:opt.iterations + 1
  t0 = tic;
  [Gamma, sq_err] = omp(D, Y, opt.sparsity);
  t_coding = toc(t0);
  info.time.coding = info.time.coding + t_coding;
  err(it) = sqrt(sum(sq_err) / numel(Y));
  if it > opt.iterations
    if opt.verbose
      fprintf('final coding:  RMS error %.6f  (coding %.2f s)\n', err(it), t_coding);
    end
    break
  end
  t0 = tic;
  [D, Gamma, times] = update_dictionary(Y, D, Gamma, sq_err, opt.operators);
  t_update = toc(t0);
  info.time.update = info.time.update + t_update;
  info.time.slice = info.time.slice + times.slice;
  info.time.data = info.time.data + times.data;
  info.time.store = info.time.store + times.store;
  if opt.verbose
    fprintf('iteration %3d: RMS error %.6f  (coding %.2f s, update %.2f s)\n', ...
            it, err(it), t_coding, t_update);
  end
end

% The reconstruction: each patch from its codes, its mean back, the overlaps averaged.
approx = full(D * Gamma);
t0 = tic;
if opt.operators
  approx = approx + means;
else
  approx = broadplus(approx, means);
end
info.time.means = info.time.means + toc(t0);
info.image = opt.image;
info.reconstruction = patches_image(approx, size(opt.image), p, opt.step);
info.time.total = toc(t_total);
mse = mean((info.reconstruction(:) - opt.image(:)) .^ 2);
info.psnr = 10 * log10(1 / mse);
if opt.verbose
  fprintf('%d patches of %d x %d, %d atoms, %d a patch: reconstruction PSNR %.2f dB\n', ...
          size(Y, 2), p, p, opt.atoms, opt.sparsity, info.psnr);
  fprintf(['time %.2f s: coding %.2f s, update %.2f s (finding the patches of each atom %.2f s, ' ...
           'reading them %.2f s, storing the coefficients %.2f s), means %.3f s\n'], ...
          info.time.total, info.time.coding, info.time.update, info.time.slice, ...
          info.time.data, info.time.store, info.time.means);
end
if ~isempty(opt.picture)
  draw(D, p, info, err, opt);
end
end

% ---------------------------------------------------------------------------------------

function opt = parse_options(args)
% The options as a struct, with the defaults, the synthetic image drawn, the sizes checked.
opt = struct('image', 256, 'patch', 8, 'atoms', [], 'sparsity', 4, 'iterations', 10, ...
             'step', 1, 'operators', false, 'picture', 'screen', 'verbose', true);
if mod(numel(args), 2) ~= 0
  error('example_dictionary: options come as name and value pairs');
end
for k = 1:2:numel(args)
  name = args{k};
  if ~ischar(name) || ~isfield(opt, lower(name))
    error('example_dictionary: unknown option %s', num2str(name));
  end
  opt.(lower(name)) = args{k + 1};
end
if isscalar(opt.image)
  opt.image = synthetic_image(round(opt.image));
end
if isempty(opt.atoms)
  opt.atoms = 4 * opt.patch ^ 2;
end
opt.image = double(opt.image);
if ndims(opt.image) ~= 2 || any(size(opt.image) < opt.patch)
  error('example_dictionary: the image must be a matrix of at least %d x %d', opt.patch, opt.patch);
end
most = min(opt.patch ^ 2, opt.atoms);   % more atoms than a patch's pixels cannot be independent
if opt.sparsity > most || opt.sparsity < 1
  error('example_dictionary: the sparsity must lie between 1 and %d', most);
end
end

% ---------------------------------------------------------------------------------------

function [Gamma, sq_err] = omp(D, Y, T)
% Orthogonal matching pursuit of every column of Y on the unit-norm atoms of D, at most T
% atoms a column, all columns at once. Each step picks, for every column still open, the
% atom most correlated with its residual, and solves the least-squares fit on the atoms
% picked so far through a Cholesky factor of their Gram matrix, updated by one row.
% A column stops early when its residual vanishes. Gamma holds the coefficients (atoms x
% columns, sparse); sq_err the squared norm of each column's residual.
%
% Everything here works on all columns at once, with whole-matrix products: one patch's
% product (the Gram matrix or the dictionary times its 4 coefficients) is far too small for
% a module call, whose cost in the host alone (about 6 us in Octave) exceeds the product's
% (about 4 us for D(:, atoms) * c, 64 x 256 and 4 coefficients, most of it the host's too).
[K, N] = deal(size(D, 2), size(Y, 2));
G = D' * D;
alpha0 = D' * Y;                          % correlations of the data with every atom
yy = sum(Y .^ 2, 1);
atoms = zeros(T, N);                      % atoms(s, i): the s-th atom of column i
coef = zeros(T, N);
count = zeros(1, N);                      % atoms given to each column
L = zeros(T * T, N);                      % L((s-1)*T + r, i): factor entry (s, r) of column i
sq_err = yy;
small = 1e-24 * size(Y, 1);               % a residual this small is zero: stop there
open = find(yy > small);
for t = 1:T
  if isempty(open)
    break
  end
  m = numel(open);
  % Correlations of each open column's residual: alpha0 - G * (its coefficients so far).
  if t == 1
    alpha = abs(alpha0(:, open));
  else
    previous = atoms(1:t-1, open);
    cols = repmat(1:m, t - 1, 1);
    alpha = abs(alpha0(:, open) - G * sparse(previous, cols, coef(1:t-1, open), K, m));
    alpha(previous + K * (cols - 1)) = 0; % never the same atom twice
  end
  [~, k] = max(alpha, [], 1);
  % One new row of the Cholesky factor: solve L(1:t-1, 1:t-1) * w = G(previous atoms, k).
  w = forward_solve(L, T, open, G(atoms(1:t-1, open) + K * (k - 1)));
  pivot = G(k + K * (k - 1)) - sum(w .^ 2, 1);
  keep = pivot > 1e-10;                   % an atom (nearly) in the span of those picked ends the column
  open = open(keep);
  m = numel(open);
  w = w(:, keep);
  k = k(keep);
  L((t-1)*T + (1:t-1), open) = w;
  L((t-1)*T + t, open) = sqrt(pivot(keep));
  atoms(t, open) = k;
  count(open) = t;
  % Coefficients: L * L' * c = alpha0(picked atoms), forward then backward substitution.
  b = zeros(t, m);
  for s = 1:t
    b(s, :) = alpha0(atoms(s, open) + K * (open - 1));
  end
  z = forward_solve(L, T, open, b);
  c = zeros(t, m);
  for s = t:-1:1
    v = z(s, :);
    for r = s+1:t
      v = v - L((r-1)*T + s, open) .* c(r, :);
    end
    c(s, :) = v ./ L((s-1)*T + s, open);
  end
  coef(1:t, open) = c;
  sq_err(open) = max(yy(open) - sum(b .* c, 1), 0);
  open = open(sq_err(open) > small);
end
used = repmat((1:T)', 1, N) <= repmat(count, T, 1);
patch_of = repmat(1:N, T, 1);
Gamma = sparse(atoms(used), patch_of(used), coef(used), K, N);
end

function z = forward_solve(L, T, open, b)
% Solves L(1:t, 1:t) * z = b for each column in OPEN, t the rows of b, with the factors held
% as in omp: entry (s, r) of column i's factor at L((s-1)*T + r, i).
z = zeros(size(b));
for s = 1:size(b, 1)
  v = b(s, :);
  for r = 1:s-1
    v = v - L((s-1)*T + r, open) .* z(r, :);
  end
  z(s, :) = v ./ L((s-1)*T + s, open);
end
end

% ---------------------------------------------------------------------------------------

function [D, Gamma, times] = update_dictionary(Y, D, Gamma, sq_err, operators)
% One K-SVD sweep over the atoms, each replaced by the rank-one fit of the error that the
% other atoms leave on the patches that use it (one step of the power method, as in the
% approximate K-SVD), and its coefficients on those patches with it. An atom that no
% patch uses becomes the patch worst represented.
times = struct('slice', 0, 'data', 0, 'store', 0);
rows = 1:size(Y, 1);
for j = 1:size(D, 2)
  % The patches that use atom j and their coefficients: row j of Gamma.
  t0 = tic;
  if operators
    [~, omega, g] = find(Gamma(j, :));
  else
    [g, omega] = cscslice(Gamma, j);
  end
  times.slice = times.slice + toc(t0);
  if isempty(omega)
    [worst_err, worst] = max(sq_err);
    if worst_err > 0
      D(:, j) = Y(:, worst) / norm(Y(:, worst));
      sq_err(worst) = 0;
    end
    continue
  end
  dj = D(:, j);
  codes = Gamma(:, omega);                % the codes of those patches: columns, cheap in CSC
  % d = E * g', E = Y(:, omega) - D * codes + dj * g: the error without atom j.
  t0 = tic;
  if operators
    Yw = Y(:, omega);                      % one copy of the submatrix, read twice
    Yg = Yw * g';
  else
    Yg = tallmix(Y, omega, g);
  end
  times.data = times.data + toc(t0);
  d = Yg - D * (codes * g') + dj * (g * g');   % products with D itself: small, the host's
  d = d / norm(d);
  % g = d' * E: the best coefficients for the new atom.
  t0 = tic;
  if operators
    dY = d' * Yw;
  else
    dY = widemix(d, Y, rows, omega);
  end
  times.data = times.data + toc(t0);
  g = dY - (d' * D) * codes + (d' * dj) * g;
  D(:, j) = d;
  t0 = tic;
  Gamma(j, omega) = g;                    % places row j stores already; modules never write into inputs
  times.store = times.store + toc(t0);
end
end

% ---------------------------------------------------------------------------------------

function D = overcomplete_dct(p, K)
% The separable overcomplete DCT: products of q = ceil(sqrt(K)) cosines of p samples,
% each but the constant without its mean, all of unit norm; the first K of the q^2 atoms.
q = ceil(sqrt(K));
C = cos((0:p-1)' * (0:q-1) * pi / q);
C(:, 2:end) = C(:, 2:end) - repmat(mean(C(:, 2:end), 1), p, 1);
C = C ./ repmat(sqrt(sum(C .^ 2, 1)), p, 1);
D = kron(C, C);
D = D(:, 1:K);
end

function P = image_patches(img, p, step)
% The p x p patches of img, every step pixels and the last row and column of patches, as
% the columns of P (each patch in column-major order).
[r0, c0] = patch_corners(size(img), p, step);
P = zeros(p * p, numel(r0) * numel(c0));
k = 0;
for dc = 0:p-1
  for dr = 0:p-1
    k = k + 1;
    block = img(r0 + dr, c0 + dc);
    P(k, :) = block(:)';
  end
end
end

function img = patches_image(P, sz, p, step)
% The image of size sz from its patches (the columns of P, as image_patches gives them),
% each pixel the mean of the patches that cover it.
[r0, c0] = patch_corners(sz, p, step);
acc = zeros(sz);
cover = zeros(sz);
k = 0;
for dc = 0:p-1
  for dr = 0:p-1
    k = k + 1;
    acc(r0 + dr, c0 + dc) = acc(r0 + dr, c0 + dc) + reshape(P(k, :), numel(r0), numel(c0));
    cover(r0 + dr, c0 + dc) = cover(r0 + dr, c0 + dc) + 1;
  end
end
img = acc ./ cover;
end

function [r0, c0] = patch_corners(sz, p, step)
r0 = unique([1:step:sz(1)-p+1, sz(1)-p+1]);
c0 = unique([1:step:sz(2)-p+1, sz(2)-p+1]);
end

function img = synthetic_image(s)
% An s x s test image in [0, 1]: a Siemens star, a zone plate, discs and three gratings on
% a shaded ground, drawn at twice the resolution and averaged over 2 x 2 pixels.
m = 2 * s;
[x, y] = meshgrid(((1:m) - 0.5) / m);
img = 0.3 + 0.4 * x .* (1 - y);                                  % shaded ground
[theta, r] = cart2pol(x - 0.27, y - 0.27);                       % star, top left
star = r < 0.22;
img(star) = 0.1 + 0.8 * (mod(theta(star) * 16 / pi, 2) < 1);
r2 = (x - 0.74) .^ 2 + (y - 0.26) .^ 2;                          % zone plate, top right
zone = r2 < 0.22 ^ 2;
img(zone) = 0.5 + 0.4 * cos(pi * r2(zone) * s * 0.9);
centres = [0.12 0.62 0.07 0.85; 0.30 0.58 0.10 0.15; 0.18 0.85 0.09 0.55; ...
           0.40 0.82 0.06 0.95; 0.08 0.93 0.04 0.30];            % discs: x, y, radius, value
for k = 1:size(centres, 1)
  disc = (x - centres(k, 1)) .^ 2 + (y - centres(k, 2)) .^ 2 < centres(k, 3) ^ 2;
  img(disc) = centres(k, 4);
end
angles = [0 60 120] * pi / 180;                                  % gratings, bottom right
for k = 1:3
  box = abs(x - (0.48 + 0.14 * k)) < 0.06 & abs(y - (0.46 + 0.12 * k)) < 0.09;
  u = x * cos(angles(k)) + y * sin(angles(k));
  img(box) = 0.5 + 0.35 * sin(2 * pi * u(box) * s / (5 + 3 * k));
end
img = (img(1:2:end, 1:2:end) + img(2:2:end, 1:2:end) + img(1:2:end, 2:2:end) + img(2:2:end, 2:2:end)) / 4;
img = min(max(img, 0), 1);
end

% ---------------------------------------------------------------------------------------

function draw(D, p, info, err, opt)
% The atoms as tiles, the image, its reconstruction with the PSNR, the error per iteration.
K = size(D, 2);
q = ceil(sqrt(K));
tiles = ones((p + 1) * q + 1);
for j = 1:K
  atom = reshape(D(:, j), p, p);
  atom = (atom - min(atom(:))) / max(max(atom(:)) - min(atom(:)), eps);
  [r, c] = deal(mod(j - 1, q), floor((j - 1) / q));
  tiles(r * (p + 1) + 1 + (1:p), c * (p + 1) + 1 + (1:p)) = atom;
end
to_file = ~strcmp(opt.picture, 'screen');
if to_file
  % Headless Octave draws with gnuplot, which warns that it is discouraged.
  old_warning = warning('off', 'Octave:gnuplot-graphics');
  fig = figure('visible', 'off');
  set(fig, 'paperunits', 'inches', 'paperposition', [0 0 16 4.2]);
else
  fig = figure;
end
if opt.operators
  how = 'the host''s operators';
else
  how = 'the mixfilt modules';
end
% Four panels in a row: three square images, then the curve.
subplot('position', [0.01 0.08 0.22 0.8]);
imagesc(info.image, [0 1]); axis image off; colormap(gray);
title(sprintf('image, %d x %d', size(info.image)));
subplot('position', [0.245 0.08 0.22 0.8]);
imagesc(info.reconstruction, [0 1]); axis image off;
title(sprintf('reconstruction, PSNR %.2f dB', info.psnr));
subplot('position', [0.48 0.08 0.22 0.8]);
imagesc(tiles, [0 1]); axis image off;
title(sprintf('%d learned atoms of %d x %d', K, p, p));
subplot('position', [0.76 0.17 0.225 0.71]);
plot(0:numel(err) - 1, err, 'o-');
xlabel('iteration'); ylabel('RMS error of the patches');
title(sprintf('%d atoms a patch, %.1f s with %s', opt.sparsity, info.time.total, how));
if to_file
  print(fig, '-dpng', opt.picture);
  close(fig);
  warning(old_warning);
end
end

%!demo
%! example_dictionary('image', 128, 'iterations', 3);   % a smaller image: a few seconds
