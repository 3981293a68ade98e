# The picture of bench/scaling.sh: gnuplot -e "dir='...'; picture='...'; stamp='...'" scaling.gp
# Each curve file holds: size, module rate, Octave peer rate; <curve>.numpy.dat: size, NumPy
# peer rate; hugetlb/<curve>.dat: the same with glibc.malloc.hugetlb=1, for the sweeps with
# large results. Solid: the module; dashed, same colour: the Octave expression a user would
# write in its place; dotted: the NumPy one; dash-dotted: the module with huge pages; black
# (dotted, and dash-dotted with huge pages): a call that only creates its result and writes
# it +0.0 (<sweep>_floor.dat: size, rate, faults), the most the host leaves the periodic filters.
set terminal pngcairo size 1800,1000 font ",10"
set output picture
set multiplot layout 2,4 title "mixfilt modules (solid) against Octave (dashed) and NumPy (dotted), one thread, every call cold; ".stamp
set grid
set key top left font ",9"
set logscale x
set logscale y
f(name) = dir."/".name.".dat"
h(name) = dir."/hugetlb/".name.".dat"

set title "tallmix(A, COLS, X): n/f random columns"
set xlabel "A n x n: n"
set ylabel "GB/s of selected elements"
plot for [i=1:3] f("tallmix_".word("16 4 2", i)) using 1:2 with linespoints lc i lw 2 pt 7 title "f = ".word("16 4 2", i), \
     for [i=1:3] f("tallmix_".word("16 4 2", i)) using 1:3 with linespoints lc i lw 1 dt 2 pt 6 title "A(:,cols)*x, f = ".word("16 4 2", i), \
     for [i=1:3] f("tallmix_".word("16 4 2", i).".numpy") using 1:2 with linespoints lc i lw 1 dt 3 pt 4 title "np.dot(A[:, cols], x), f = ".word("16 4 2", i)

set title "widemix(X, A, ROWS): n/f random rows"
plot for [i=1:3] f("widemix_".word("16 4 2", i)) using 1:2 with linespoints lc i lw 2 pt 7 title "f = ".word("16 4 2", i), \
     for [i=1:3] f("widemix_".word("16 4 2", i)) using 1:3 with linespoints lc i lw 1 dt 2 pt 6 title "x'*A(rows,:), f = ".word("16 4 2", i), \
     for [i=1:3] f("widemix_".word("16 4 2", i).".numpy") using 1:2 with linespoints lc i lw 1 dt 3 pt 4 title "np.dot(x, A[rows, :]), f = ".word("16 4 2", i)

set title "cscslice(A, J): 10 entries per column, middle row"
set xlabel "stored entries"
set ylabel "million stored entries / s"
plot f("cscslice") using 1:2 with linespoints lc 1 lw 2 pt 7 title "cscslice", \
     f("cscslice") using 1:3 with linespoints lc 1 lw 1 dt 2 pt 6 title "find(A(j,:))"

set title "broadplus(X, V): square X"
set xlabel "elements of X"
set ylabel "GB/s (16 bytes per element)"
plot f("broadplus") using 1:2 with linespoints lc 1 lw 2 pt 7 title "broadplus", \
     f("broadplus") using 1:3 with linespoints lc 1 lw 1 dt 2 pt 6 title "X + v", \
     f("broadplus.numpy") using 1:2 with linespoints lc 1 lw 1 dt 3 pt 4 title "np.add(X, v, out=Y)", \
     h("broadplus") using 1:2 with linespoints lc 1 lw 2 dt 4 pt 5 title "broadplus, hugetlb=1"

filters = "latfiltS latfilt dilfilt"
set ylabel "GFLOP/s of the true taps"
set title "filters: m x m image, 9 x 9 filter, step 2"
set xlabel "m"
plot for [i=1:3] f("image_".word(filters, i)) using 1:2 with linespoints lc i lw 2 pt 7 title word(filters, i), \
     for [i=1:3] f("image_".word(filters, i)) using 1:3 with linespoints lc i lw 1 dt 2 pt 6 title "conv2", \
     for [i=1:3] h("image_".word(filters, i)) using 1:2 with linespoints lc i lw 2 dt 4 pt 5 title word(filters, i).", hugetlb=1", \
     f("image_floor") using 1:2 with lines lc rgb "black" lw 1 dt 3 title "result created, nothing else", \
     h("image_floor") using 1:2 with lines lc rgb "black" lw 1 dt 4 title "the same, hugetlb=1"

set title "filters: 512 x 512 image, p x p filter, step 2"
set xlabel "p"
plot for [i=1:3] f("filter_".word(filters, i)) using 1:2 with linespoints lc i lw 2 pt 7 title word(filters, i), \
     for [i=1:3] f("filter_".word(filters, i)) using 1:3 with linespoints lc i lw 1 dt 2 pt 6 title "conv2", \
     f("filter_floor") using 1:2 with lines lc rgb "black" lw 1 dt 3 title "result created, nothing else"

set title "filters: 512 x 512 image, 9 x 9 filter, step s"
set xlabel "s"
unset logscale x
set xtics 1
plot for [i=1:3] f("step_".word(filters, i)) using 1:2 with linespoints lc i lw 2 pt 7 title word(filters, i), \
     for [i=1:3] f("step_".word(filters, i)) using 1:3 with linespoints lc i lw 1 dt 2 pt 6 title "conv2", \
     f("step_floor") using 1:2 with lines lc rgb "black" lw 1 dt 3 title "result created, nothing else"
set title "page faults of one call: large results"
set xlabel "elements of the input (X, or the m x m image)"
set ylabel "page faults"
set logscale x
set xtics auto
plot f("broadplus") using 1:4 with linespoints lc 1 lw 2 pt 7 title "broadplus", \
     h("broadplus") using 1:4 with linespoints lc 1 lw 2 dt 4 pt 5 title "broadplus, hugetlb=1", \
     for [i=1:3] f("image_".word(filters, i)) using ($1 * $1):4 with linespoints lc i + 1 lw 2 pt 7 title word(filters, i), \
     for [i=1:3] h("image_".word(filters, i)) using ($1 * $1):4 with linespoints lc i + 1 lw 2 dt 4 pt 5 title word(filters, i).", hugetlb=1"
unset multiplot
