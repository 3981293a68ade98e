## example_dictionary: the worked example at a small size, on the modules and on the
## host's operators, which must learn the same dictionary.
##
## Tolerance. The two versions run the same code but for the gathers: tallmix adds the m
## terms of each element of Y(:, omega) * g' in the order of omega and widemix the terms of
## d' * Y(:, omega) in row order, each from +0, while the host hands its products to BLAS,
## which may add them in any order (blocked, or with fused multiply-adds). Any two orders
## of a sum of m terms differ by at most 2 * gamma_m * sum(|terms|), gamma_m = m*u/(1 - m*u),
## u = 2^-53: here m <= 3249 patches, so at most 7.3e-13 of sum(|terms|). The difference is
## carried on by each later atom of the sweep (256) and each iteration (4), a linear growth
## to 7.5e-10, and amplified by the least squares of the coding by at most the condition
## number of the Gram matrix of a patch's atoms (7.5 at most for these data, measured on
## the learned dictionary): 5.6e-9. The tolerance 1e-7 covers that with a factor of 17 for
## the rounding of the normalisation and of the small products, which both versions do
## alike. The same atoms are then chosen unless two correlations tie to 1e-7, which these
## data do not. With Debian's reference BLAS (dgemv adds in the modules' order) the two
## versions agree bit for bit.

%!shared small, mods, ops, tol
%! small = {"image", 64, "iterations", 4, "picture", "", "verbose", false};
%! mods = cell (1, 4);
%! ops = cell (1, 4);
%! [mods{:}] = example_dictionary (small{:});
%! [ops{:}] = example_dictionary (small{:}, "operators", true);
%! tol = 1e-7;

%!test # the modules, not their help files, are what the module version calls
%! for name = {"tallmix", "widemix", "cscslice", "broadplus"}
%!   assert (regexp (which (name{1}), '\.mex$', 'once') > 0, "%s is not the compiled module", name{1});
%! endfor

%!test # sizes: 3249 patches of 8 x 8, 256 atoms, at most 4 a patch
%! [D, Gamma, err, info] = mods{:};
%! assert (size (D), [64 256]);
%! assert (size (Gamma), [256 3249]);
%! assert (issparse (Gamma));
%! assert (max (full (sum (Gamma != 0, 1))) <= 4);
%! assert (numel (err), 5);
%! assert (norm (sqrt (sum (D .^ 2, 1)) - 1, Inf) < 1e-12);   # unit-norm atoms
%! assert (size (info.reconstruction), [64 64]);

%!test # module and operator versions: the same atoms chosen, values within the tolerance
%! [D1, G1, e1] = mods{1:3};
%! [D2, G2, e2] = ops{1:3};
%! assert (isequal (G1 != 0, G2 != 0), "the two versions chose different atoms");
%! assert (D1, D2, -tol);                  # relative to each entry
%! assert (norm (nonzeros (G1) - nonzeros (G2), Inf) <= tol * norm (nonzeros (G2), Inf));
%! assert (e1, e2, -tol);
%! assert (mods{4}.psnr, ops{4}.psnr, -tol);

%!test # the error falls at every iteration, and the reconstruction is close
%! err = mods{3};
%! assert (all (diff (err) < 0), "errors %s do not fall", mat2str (err', 6));
%! assert (err(end) < 0.9 * err(1));
%! assert (mods{4}.psnr > 25);                  # 27.9 dB here

%!test # times are reported, the parts within the whole
%! t = mods{4}.time;
%! assert (t.total > 0 && t.coding + t.update + t.means <= t.total);
%! assert (t.slice + t.data + t.store <= t.update);

%!test # the picture: a PNG of four panels side by side, written in the build tree
%! file = fullfile (pwd, "example_dictionary_test.png");
%! unwind_protect
%!   example_dictionary ("image", 32, "iterations", 1, "picture", file, "verbose", false);
%!   picture = imread (file);
%!   assert (columns (picture) > 3 * rows (picture));
%!   assert (numel (unique (picture(:))) >= 16);
%! unwind_protect_cleanup
%!   unlink (file);
%! end_unwind_protect

%!test # an image given as a matrix, 16 x 16 patches, a step between patches
%! img = kron (magic (6) / 36, ones (8));          # 48 x 48, flat blocks
%! [D, Gamma, err, info] = example_dictionary ("image", img, "patch", 16, "atoms", 64, ...
%!                                             "sparsity", 2, "step", 4, "iterations", 2, ...
%!                                             "picture", "", "verbose", false);
%! assert (size (D), [256 64]);
%! assert (size (Gamma), [64 81]);                 # corners 1:4:33 each way: 9 x 9
%! assert (size (info.reconstruction), [48 48]);

%!error <example_dictionary: options come as name and value pairs> example_dictionary ("patch")
%!error <example_dictionary: unknown option colour> example_dictionary ("colour", 1)
%!error <example_dictionary: the image must be a matrix of at least 8 x 8> example_dictionary ("image", ones (4, 9))
%!error <example_dictionary: the sparsity must lie between 1 and 64> example_dictionary ("sparsity", 65)
