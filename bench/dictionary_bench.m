function dictionary_bench(moduledir, picture)
% The worked example example_dictionary timed on the modules and on the host's operators,
% at two realistic sizes: the whole program, the coding, the dictionary update, and the
% gathering steps (finding the patches of each atom, reading the data over them, the patch
% means) and the storing of the new coefficients within it, with the speed-up of each.
% The two versions must learn the same dictionary (checked). The modules' run of the
% first size draws PICTURE. Last, the cost of a module call itself, against the operator,
% on one patch's product.
moduledir = make_absolute_filename(moduledir);
addpath(moduledir);
if (isempty(strfind(which('example_dictionary'), moduledir)) || isempty(regexp(which('tallmix'), '\.mex$', 'once')))
  error('dictionary_bench: example_dictionary and the modules must come from %s', moduledir);
end
%        label                                         options
sizes = {'8 x 8 patches, 256 atoms, 4 a patch',       {'image', 256, 'patch', 8, 'sparsity', 4, 'iterations', 10};
         '16 x 16 patches, 1024 atoms, 8 a patch',    {'image', 256, 'patch', 16, 'sparsity', 8, 'iterations', 3}};
parts = {'total', 'coding', 'update', 'slice', 'data', 'store', 'means'};
for s = 1:rows(sizes)
  [label, options] = sizes{s, :};
  [~, ~, err_ops, ops] = example_dictionary(options{:}, 'operators', true, 'picture', '', 'verbose', false);
  draw = '';
  if (s == 1)
    draw = picture;
  end
  [~, Gamma, err, mods] = example_dictionary(options{:}, 'picture', draw, 'verbose', false);
  printf('\n%s: %d patches of the %d x %d image, %d iterations; RMS error %.5f -> %.5f, PSNR %.2f dB\n', ...
         label, columns(Gamma), rows(mods.image), columns(mods.image), numel(err) - 1, err(1), err(end), mods.psnr);
  printf('  %-8s %10s %10s %9s\n', 'step', 'operators', 'modules', 'speed-up');
  for p = 1:numel(parts)
    a = ops.time.(parts{p});
    b = mods.time.(parts{p});
    printf('  %-8s %9.3fs %9.3fs %8.2fx\n', parts{p}, a, b, a / b);
  end
  a = ops.time.slice + ops.time.data + ops.time.means;
  b = mods.time.slice + mods.time.data + mods.time.means;
  printf('  %-8s %9.3fs %9.3fs %8.2fx   (slice + data + means)\n', 'gathers', a, b, a / b);
  a = ops.time.update - ops.time.slice - ops.time.data - ops.time.store;
  b = mods.time.update - mods.time.slice - mods.time.data - mods.time.store;
  printf('  the rest of the update (the small products with D): %.3f s and %.3f s\n', a, b);
  if (max(abs(err - err_ops) ./ err_ops) > 1e-7)   % the tolerance of tests/octave/example_dictionary.tst
    error('dictionary_bench: the two versions learned different dictionaries (errors %s and %s)', ...
          mat2str(err', 8), mat2str(err_ops', 8));
  end
  printf('  the two versions'' errors differ by %.1e at most, relative\n', max(abs(err - err_ops) ./ err_ops));
end

% One patch's product in the coding: a 64 x 256 dictionary times 4 coefficients.
D = randn(64, 256);
c = [3 77 140 201];
x = randn(4, 1);
calls = 20000;
t = tic; for k = 1:calls, y = D(:, c) * x; end; op = toc(t) / calls;
t = tic; for k = 1:calls, y = tallmix(D, c, x); end; mod = toc(t) / calls;
t = tic; for k = 1:calls, y = broadplus(1, 1); end; least = toc(t) / calls;
printf('\none patch''s product, a 64 x 256 dictionary times 4 coefficients: D(:, c) * x %.2f us, tallmix %.2f us;\n', ...
       op * 1e6, mod * 1e6);
printf('a module call on 1 x 1 inputs (broadplus(1, 1)) takes %.2f us of the host''s own time\n', least * 1e6);
end
